#pragma once
// Procedural art of the splash and the main menu: the meadow behind them, the title sign, the
// loading bar, the round button face and the menu's icons.
void RegisterMenuArt();

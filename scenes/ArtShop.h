#pragma once
// Procedural art of the shop: zones, panels, eggs, the fill bar and the reveal's shine.
void RegisterShopArt();

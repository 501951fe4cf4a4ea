#pragma once
// The first two scenes: "Splash" (consent panel, loading bar, the persistent ad manager) and
// "MainMenu" (Play with its pre-play panels, the exit panel, the links).
void BuildSplash();
void BuildMainMenu();

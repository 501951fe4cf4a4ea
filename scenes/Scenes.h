#pragma once

// Registers the game's scenes in their list order: 0 "Splash", 1 "MainMenu", 2 "Gameplay".
void RegisterScenes();

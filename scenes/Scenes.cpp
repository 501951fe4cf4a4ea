/*
 * Gives the engine a build function for each scene name; the order of calls sets the indices.
 */
#include "scenes/Scenes.h"

#include "engine/core/Engine.h"
#include "scenes/GameplayScene.h"
#include "scenes/Menus.h"

void RegisterScenes() {
  Engine& e = Engine::Get();
  e.RegisterScene("Splash", BuildSplash);  // it builds the persistent objects too
  e.RegisterScene("MainMenu", BuildMainMenu);
  e.RegisterScene("Gameplay", BuildGameplay);
}

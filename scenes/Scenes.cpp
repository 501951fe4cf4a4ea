#include "scenes/Scenes.h"

#include "engine/core/Engine.h"
#include "scenes/GameplayScene.h"
#include "scenes/Menus.h"

void RegisterScenes() {
  Engine& e = Engine::Get();
  e.RegisterScene("Splash", BuildSplash);
  e.RegisterScene("MainMenu", BuildMainMenu);
  e.RegisterScene("Gameplay", BuildGameplay);
}

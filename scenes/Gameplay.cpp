#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "scenes/GameplayScene.h"
#include "scenes/UiKit.h"

void BuildGameplay() {
  GameplayScene g;
  g.canvas = UiKit::Canvas("Canvas");
  BuildCharacter(g);
  BuildRecorder(g);
  BuildShop(g);
  Log::Info("Gameplay scene ready");
}

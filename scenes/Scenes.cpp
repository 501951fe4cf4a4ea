#include "scenes/Scenes.h"

#include "engine/core/Engine.h"
#include "scenes/AdsManagerObject.h"
#include "scenes/GameplayScene.h"

namespace {
// Leads on to the next scene; stands in until the real scenes are built.
struct Lead : Behaviour {
  int next = 0;
  void Start() override { SceneManager::LoadScene(next); }
};

void Placeholder(const char* name, int next) {
  auto* o = SceneObject::Create(name);
  if (next >= 0) o->AddComponent<Lead>()->next = next;
}
}  // namespace

void RegisterScenes() {
  Engine& e = Engine::Get();
  e.RegisterScene("Splash", [] {
    BuildPersistentObjects();
    Placeholder("Splash", 1);
  });
  e.RegisterScene("MainMenu", [] { Placeholder("MainMenu", 2); });
  e.RegisterScene("Gameplay", BuildGameplay);
}

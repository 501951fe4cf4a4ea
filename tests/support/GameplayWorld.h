#pragma once
// The real "Gameplay" scene over a fresh data folder and store, for tests whose behaviour is the
// scene's. SetUp makes a temporary data folder, opens the store there, calls BeforeLoad() (write
// what the store should hold at the first start) and builds the scene; the first Frames() call
// runs the Start of everything in it.
//
//   class RosterScene : public GameplayWorld {
//     void BeforeLoad() override { Prefs::SetString("ANIMAL_JSON", "..."); }
//   };
//   TEST_F(RosterScene, X) { Frames(1); ...; Restart(); Frames(1); ... }
#include <optional>
#include <string>
#include <variant>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Prefs.h"
#include "scenes/Scenes.h"
#include "support/Run.h"  // TempDir
#include "support/Sql.h"
#include "support/World.h"

class GameplayWorld : public WorldTest {
 protected:
  static constexpr int kGameplayScene = 2;

  void SetUp() override {
    WorldTest::SetUp();
    DataFolder::SetOverride(dir.path);
    Prefs::Open(PrefsPath());
    BeforeLoad();
    LoadGameplay();
  }
  void TearDown() override {
    Engine::Reset();
    Prefs::Close();
    DataFolder::Reset();
    WorldTest::TearDown();
  }

  // Runs after the store is opened and before the scene is built, at the first start only.
  virtual void BeforeLoad() {}

  // A clean quit and a new start on the same data folder: the store is flushed (unless `flush`
  // is false: then the run ends as a killed app would, losing what was not flushed), the world
  // is emptied, the store is closed and opened again from its file, and the scene is rebuilt.
  void Restart(bool flush = true) {
    if (flush) Prefs::Save();
    Engine::Reset();
    Prefs::Close();
    Prefs::Open(PrefsPath());
    LoadGameplay();
  }

  // A new start after `sql` ran on the database between two runs, as on a store damaged or
  // edited by hand: the run before ends cleanly (its store flushed), the statements run on the
  // closed file, and the game starts on it.
  void RestartWithDatabase(const std::string& sql) {
    Prefs::Save();
    Engine::Reset();
    Prefs::Close();
    RunSql(PrefsPath(), sql);
    Prefs::Open(PrefsPath());
    LoadGameplay();
  }

  // Stores the text as the animal document and starts the scene again on it.
  void StartWith(const std::string& text) {
    Prefs::SetString("ANIMAL_JSON", text);
    Restart();
    Frames(1);
  }

  // Registers the game's scenes (an engine reset forgets them) and builds "Gameplay" now.
  void LoadGameplay() {
    RegisterScenes();
    Engine::Get().LoadSceneNow(kGameplayScene);
  }

  std::string DataPath() const { return dir.path; }
  std::string PrefsPath() const { return dir.path + "/prefs.db"; }
  // What the store's file holds for key, as a fresh process would read it.
  std::optional<Prefs::Value> Flushed(const std::string& key) const { return Prefs::ReadFlushed(PrefsPath(), key); }
  std::string FlushedString(const std::string& key) const {
    auto v = Flushed(key);
    const std::string* s = v ? std::get_if<std::string>(&*v) : nullptr;
    return s ? *s : std::string();
  }

  // An active object of the scene by name, or nullptr.
  static SceneObject* Named(const std::string& name, bool includeInactive = false) {
    return Engine::Get().FindByName(name, includeInactive);
  }
  template <class T>
  static T* Find(bool includeInactive = false) {
    return FindObjectOfType<T>(includeInactive);
  }

  TempDir dir;
};

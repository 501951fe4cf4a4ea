// The wallet, the persisted values, the sound manager, the registry and the sounds.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "Scripts/AnimalPrefabController.h"
#include "Scripts/CoinManager.h"
#include "Scripts/CoinShopSystemManager.h"
#include "Scripts/GlobleData.h"
#include "Scripts/PlayerController.h"
#include "Scripts/RandomImageSelector.h"
#include "Scripts/ReferenceManager.h"
#include "Scripts/SoundManager.h"
#include "Scripts/VoiceRecorderManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Text.h"
#include "engine/storage/Files.h"
#include "engine/ui/UI.h"
#include "scenes/Sounds.h"
#include "support/GameplayWorld.h"
#include "support/Run.h"
#include "support/World.h"

namespace {

// A world with an empty store that lives in memory only.
class ServicesTest : public MemoryStoreTest {
 protected:
  // A wallet with a label, started.
  CoinManager* Wallet(bool label = true) {
    // The label is attached after AddComponent but before the frame, so the refresh that runs in
    // that frame already finds it. With label false coinText stays unset, and a test must not read
    // through it.
    auto* o = SceneObject::Create("CoinManager");
    auto* w = o->AddComponent<CoinManager>();
    if (label) w->coinText = SceneObject::Create("CoinText")->AddComponent<Text>();
    Frames(1);
    return w;
  }
};

// ---- persisted values ----

TEST_F(ServicesTest, EveryPersistedValueHasItsOwnKeyAndReadsZeroWhenAbsent) {
  struct Case {
    const char* key;
    std::function<int()> get;
    std::function<void(int)> set;
  } cases[] = {
      {"Coin", GlobleData::Coin, GlobleData::SetCoin},
      {"CurrentLevel", GlobleData::CurrentLevel, GlobleData::SetCurrentLevel},
      {"CurrentGameModeState", GlobleData::CurrentGameModeState, GlobleData::SetCurrentGameModeState},
      {"SeekModeCompleteState", GlobleData::SeekModeCompleteState, GlobleData::SetSeekModeCompleteState},
      {"HideModeCompleteState", GlobleData::HideModeCompleteState, GlobleData::SetHideModeCompleteState},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Prefs::DeleteAll();
    EXPECT_EQ(c.get(), 0);
    // Writing through the setter and reading back by the literal key pins the key name itself; a
    // getter and setter that shared a wrong key would still agree with each other. The negative
    // value also shows that nothing is clamped at this level.
    c.set(-42);
    EXPECT_EQ(Prefs::GetInt(c.key), -42);
    EXPECT_EQ(c.get(), -42);
    for (const Case& other : cases) {
      if (other.key != c.key) {
        EXPECT_FALSE(Prefs::HasKey(other.key)) << other.key;
      }
    }
  }
}

// ---- the wallet ----

TEST_F(ServicesTest, TheStartingGrantIsMadeOnceAndRaisesAStoredBalance) {
  struct Case {
    bool granted;  // "first_time_reward" already 1
    int before;
    int after;
  } cases[] = {{false, 0, 1200}, {false, 50, 1250}, {true, 0, 0}, {true, 77, 77}};
  // The flag decides, not the balance: a stored 50 without the flag becomes 1250, and a balance of
  // 0 with it stays 0. A grant tied to an empty wallet would fail both.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + (c.granted ? " granted" : " new"));
    Engine::Reset();
    Prefs::DeleteAll();
    if (c.granted) Prefs::SetInt("first_time_reward", 1);
    if (c.before) GlobleData::SetCoin(c.before);
    CoinManager* w = Wallet();
    EXPECT_EQ(GlobleData::Coin(), c.after);
    EXPECT_EQ(Prefs::GetInt("first_time_reward"), 1);
    EXPECT_EQ(w->coinText->text, std::to_string(c.after));
  }
}

// Adding saturates at both ends of int and may leave the balance negative, while taking has a
// floor of zero: 10 - 25 gives 0. Taking INT_MIN from 5 means 5 + 2147483648, which is past the
// top and ends at INT_MAX; negating that amount as an int would overflow before a clamp could act.
TEST_F(ServicesTest, AddingAndTakingCoinsKeepsToTheIntRangeAndNeverGoesBelowZero) {
  struct Case {
    const char* what;
    int before;
    bool add;  // else Detect_Coins
    int amount;
    int after;
  } cases[] = {
      {"a collected coin", 1200, true, 12, 1212},
      {"a rewarded video", 0, true, 100, 100},
      {"up to the top", INT_MAX - 20, true, 20, INT_MAX},
      {"past the top", INT_MAX - 5, true, 12, INT_MAX},
      {"at the top", INT_MAX, true, INT_MAX, INT_MAX},
      {"past the bottom", INT_MIN + 3, true, -10, INT_MIN},
      {"taking some", 100, false, 30, 70},
      {"taking more than there is", 10, false, 25, 0},
      {"taking the lowest int", 5, false, INT_MIN, INT_MAX},
  };
  Prefs::SetInt("first_time_reward", 1);
  CoinManager* w = Wallet();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The balance is set behind the wallet's back, so the wallet has to read the store at every
    // call; a balance kept in the wallet would carry over from the case before.
    GlobleData::SetCoin(c.before);
    if (c.add)
      w->Add_Coins(c.amount);
    else
      w->Detect_Coins(c.amount);
    EXPECT_EQ(GlobleData::Coin(), c.after);
    EXPECT_EQ(w->Get_Coins(), c.after);
    EXPECT_EQ(w->coinText->text, std::to_string(c.after));
  }
}

// The grant, both changes and the refresh have to get by with coinText unset. The sum is 1200 + 12
// - 2 = 1210.
TEST_F(ServicesTest, WithoutALabelTheBalanceChangesAllTheSame) {
  CoinManager* w = Wallet(false);
  EXPECT_EQ(GlobleData::Coin(), 1200);
  w->Add_Coins(12);
  w->Detect_Coins(2);
  w->UpdateUI();
  EXPECT_EQ(GlobleData::Coin(), 1210);
}

TEST_F(ServicesTest, TheLabelReadsTheStoreOnEveryRefresh) {
  CoinManager* w = Wallet();
  GlobleData::SetCoin(-5);  // as the shop writes the store directly
  // A direct write leaves the label stale until UpdateUI is called, so code that changes the store
  // without the wallet has to ask for the refresh. The refresh prints the stored value as it is,
  // even below zero.
  EXPECT_EQ(w->coinText->text, "1200");
  w->UpdateUI();
  EXPECT_EQ(w->coinText->text, "-5");
}

// Publishing happens while the component is added: no frame runs before the first two checks. When
// B goes, the pointer reads as empty and does not fall back to A, which was not destroyed.
TEST_F(ServicesTest, TheLastWalletCreatedIsPublishedAndAGoneOneReadsAsAbsent) {
  auto* a = SceneObject::Create("A")->AddComponent<CoinManager>();
  EXPECT_EQ(CoinManager::instance.get(), a);
  auto* b = SceneObject::Create("B")->AddComponent<CoinManager>();
  EXPECT_EQ(CoinManager::instance.get(), b);
  Destroy(&b->gameObject());
  Frames(1);
  EXPECT_FALSE(CoinManager::instance);
}

// The grant is not flushed by the wallet: an app killed before any flush grants again.
TEST(WalletStore, TheGrantIsNotFlushedByTheWallet) {
  // A plain TEST with a store opened on a real file, because the fixture's store in memory has no
  // file in which a missing flush could be seen.
  TempDir dir;
  const std::string db = dir.path + "/prefs.db";
  Log::SetStderr(false);
  Engine::Reset();
  ASSERT_TRUE(Prefs::Open(db));
  SceneObject::Create("CoinManager")->AddComponent<CoinManager>();
  Engine::Get().Frame(1.0 / 60);
  EXPECT_EQ(GlobleData::Coin(), 1200);
  // Both keys have to be missing together. A flushed flag without its coins would lose the grant
  // after a kill, and flushed coins without the flag would be granted a second time.
  EXPECT_FALSE(Prefs::ReadFlushed(db, "Coin"));
  EXPECT_FALSE(Prefs::ReadFlushed(db, "first_time_reward"));
  Prefs::Save();
  EXPECT_EQ(std::get<int>(*Prefs::ReadFlushed(db, "Coin")), 1200);
  Engine::Reset();
  Prefs::Close();
  Log::SetStderr(true);
}

// ---- the sound manager ----

struct SoundRig {
  // The rig keeps every source it makes, including one not handed to the manager, so that a test
  // can check that an unassigned source stays silent. The pointers own nothing and must not be
  // followed once their scene is gone.
  SoundManager* manager;
  AudioSource* splash;
  AudioSource* menu;
  AudioSource* gameplay;
  AudioSource* sfx;
};

// Builds a manager with four child sources; a false flag leaves that music field unset though the
// source exists. The fields are filled before any frame, so the manager's start sees them. Where
// the scene name matters, call it from a scene builder.
SoundRig MakeSoundManager(bool splash = true, bool menu = true, bool gameplay = true) {
  auto* o = SceneObject::Create("SoundManager");
  auto* m = o->AddComponent<SoundManager>();
  auto source = [&](const char* name) {
    auto* s = SceneObject::Create(name, &o->transform())->AddComponent<AudioSource>();
    s->clip = Sounds::Get("MusicGameplay");
    s->loop = true;
    return s;
  };
  SoundRig r{m, source("Splash"), source("Menu"), source("Gameplay"), source("Sfx")};
  if (splash) m->splashSound = r.splash;
  if (menu) m->mainMainSound = r.menu;
  if (gameplay) m->gameplaySound = r.gameplay;
  m->sfxSource = r.sfx;
  return r;
}

TEST_F(ServicesTest, TheMusicFollowsTheSceneName) {
  struct Case {
    const char* scene;
    bool splashSet;
    int playing;  // 0 splash, 1 menu, 2 gameplay, -1 none
  } cases[] = {
      {"Splash", true, 0}, {"MainMenu", true, 1}, {"Gameplay", true, 2},
      {"Level", true, -1}, {"Splash", false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + (c.splashSet ? "" : " without its music"));
    Engine::Reset();
    SoundRig rig{};
    // The builder runs inside LoadSceneNow and fills the rig declared outside it. After the Reset
    // above, the scene registered here is the first one, hence index 0 in each round.
    Engine::Get().RegisterScene(c.scene, [&] { rig = MakeSoundManager(c.splashSet); });
    Engine::Get().LoadSceneNow(0);
    rig.menu->Play();  // playing before the start: the manager stops it first
    Frames(1);
    const AudioSource* music[] = {rig.splash, rig.menu, rig.gameplay};
    // For -1 no index matches, so all three must be silent. That covers a scene name without music
    // and a Splash whose field is unset; in both, the menu music started above has to be stopped
    // again.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(music[i]->isPlaying(), i == c.playing) << i;
  }
}

TEST_F(ServicesTest, EachEffectPlaysItsOwnClipOnTheEffectsSource) {
  using Field = ClipRef SoundManager::*;
  using Wrapper = void (SoundManager::*)();
  struct Case {
    const char* name;
    Field clip;
    Wrapper play;
  } cases[] = {
      {"ClickNextSound", &SoundManager::clickNextSound, &SoundManager::ClickNextSound},
      {"ClickBackSound", &SoundManager::clickBackSound, &SoundManager::ClickBackSound},
      {"ShuffleSound", &SoundManager::shuffleSound, &SoundManager::ShuffleSound},
      {"ShuffleResultSound", &SoundManager::shuffleResultSound, &SoundManager::ShuffleResultSound},
      {"CoinCollectSound", &SoundManager::coinCollectSound, &SoundManager::CoinCollectSound},
      {"BuyAnimalSound", &SoundManager::buyAnimalSound, &SoundManager::BuyAnimalSound},
      {"RecordStartSound", &SoundManager::recordStartSound, &SoundManager::RecordStartSound},
      {"RecordEndSound", &SoundManager::recordEndSound, &SoundManager::RecordEndSound},
      {"UnlockAnimalSound", &SoundManager::unlockAnimalSound, &SoundManager::UnlockAnimalSound},
      {"PlayerFootstepSound", &SoundManager::playerFootstepSound, &SoundManager::PlayerFootstepSound},
  };
  SoundRig rig = MakeSoundManager();
  Frames(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rig.sfx->Stop();
    // Only the field under test gets a clip. The nine other wrappers must then add nothing, and
    // the tested one called twice must add two; no frame runs in between, so no one-shot can
    // finish and lower the count.
    for (const Case& other : cases) rig.manager->*other.clip = nullptr;
    rig.manager->*c.clip = Sounds::Get("Coin");
    for (const Case& other : cases)
      if (other.play != c.play) (rig.manager->*other.play)();
    EXPECT_EQ(rig.sfx->oneShotCount(), 0);  // the other wrappers have no clip now
    (rig.manager->*c.play)();
    (rig.manager->*c.play)();
    EXPECT_EQ(rig.sfx->oneShotCount(), 2);  // two quick calls overlap
  }
  rig.manager->StopSFX();
  EXPECT_EQ(rig.sfx->oneShotCount(), 0);
}

TEST_F(ServicesTest, WithoutAnEffectsSourceEffectsAreSkipped) {
  SoundRig rig = MakeSoundManager();
  rig.manager->sfxSource = nullptr;
  // A clip is set, so the missing source is the one reason left for silence. The rig still points
  // at the source object, which lets the test see that nothing reached it.
  rig.manager->coinCollectSound = Sounds::Get("Coin");
  Frames(1);
  rig.manager->CoinCollectSound();
  rig.manager->StopSFX();
  EXPECT_EQ(rig.sfx->oneShotCount(), 0);
}

TEST_F(ServicesTest, ASecondManagerInTheSameSceneRemovesItsOwnObject) {
  SoundRig first = MakeSoundManager();
  auto* second = SceneObject::Create("SecondSoundManager");
  // The child shows that the whole object goes with what hangs under it, and not just the
  // duplicate component. After the frame both are looked up by name, since the pointers taken here
  // may be dangling.
  auto* child = SceneObject::Create("Child", &second->transform());
  second->AddComponent<SoundManager>();
  Frames(1);
  EXPECT_EQ(SoundManager::Instance.get(), first.manager);
  EXPECT_EQ(Engine::Get().FindByName("SecondSoundManager", true), nullptr);
  EXPECT_EQ(Engine::Get().FindByName("Child", true), nullptr);
  (void)child;
}

// Unlike the duplicate above, the earlier manager belongs to the scene being left, so the new one
// must take over Instance and stay, or Gameplay would have no music. LoadScene has taken effect
// once the next frame is done, while LoadSceneNow builds the scene at once.
TEST_F(ServicesTest, TheNextScenesManagerReplacesTheGoneOne) {
  SoundRig a{}, b{};
  Engine::Get().RegisterScene("MainMenu", [&] { a = MakeSoundManager(); });
  Engine::Get().RegisterScene("Gameplay", [&] { b = MakeSoundManager(); });
  Engine::Get().LoadSceneNow(0);
  Frames(1);
  EXPECT_EQ(SoundManager::Instance.get(), a.manager);
  Engine::Get().LoadScene(1);
  Frames(1);
  EXPECT_EQ(SoundManager::Instance.get(), b.manager);
  EXPECT_TRUE(b.gameplay->isPlaying());
}

// ---- the registry ----

TEST_F(ServicesTest, TheRegistryIsPublishedBeforeAnyStart) {
  struct Probe : Behaviour {
    // Start records what was published at that moment, so a registry that appears later in the
    // frame doesn't count. If publishing waited for the registry's own Start, a probe started in
    // creation order would see null.
    ReferenceManager* seen = nullptr;
    void Start() override { seen = ReferenceManager::instance.get(); }
  };
  Probe* probe = nullptr;
  ReferenceManager* registry = nullptr;
  Engine::Get().RegisterScene("Gameplay", [&] {
    probe = SceneObject::Create("Probe")->AddComponent<Probe>();  // made first
    registry = SceneObject::Create("ReferenceManager")->AddComponent<ReferenceManager>();
  });
  Engine::Get().LoadSceneNow(0);
  Frames(1);
  EXPECT_EQ(probe->seen, registry);
}

// ---- the sounds ----

TEST(Sounds, EveryClipIsShortNotSilentAndWithinRange) {
  for (const std::string& name : Sounds::Names()) {
    SCOPED_TRACE(name);
    ClipRef c = Sounds::Get(name);
    ASSERT_TRUE(c);
    EXPECT_EQ(Sounds::Get(name), c);  // made once
    EXPECT_EQ(c->channels(), 1);
    // rfind with position 0 matches only at the start, so this asks whether the name begins with
    // Music. The prefix picks the length limits here and the check on the last sample below.
    const bool music = name.rfind("Music", 0) == 0;
    if (music) {
      EXPECT_GE(c->length(), 5.f);
      EXPECT_LE(c->length(), 12.f);
    } else {
      EXPECT_GT(c->length(), 0.02f);
      EXPECT_LE(c->length(), 1.0f);
    }
    float peak = 0;
    for (float v : c->samples()) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.1f);
    EXPECT_LE(peak, 0.9f + 1e-6f);
    const auto& s = c->samples();
    if (music) {  // a loop joins its end to its start without a jump
      EXPECT_LT(std::fabs(s.back() - s.front()), 0.05f);
    } else {  // an effect ends in silence
      EXPECT_LT(std::fabs(s.back()), 0.02f);
    }
  }
  Log::SetStderr(false);
  EXPECT_EQ(Sounds::Get("Trumpet"), nullptr);
  Log::SetStderr(true);
}

// The cache file: what a bank reads back is what the sounds are when made, and a file that is
// missing, cut short, changed or not a cache at all is made again whole; one whose samples were
// changed is found out when they are read, and removed so that the next start writes it anew.
TEST(Sounds, TheCacheFileGivesTheMadeSoundsAndIsMadeAgainWhenDamaged) {
  TempDir dir;
  const std::string file = dir.path + "/sounds.cache";
  auto expectMade = [](SoundBank& bank) {
    for (const std::string& name : Sounds::Names()) {
      SCOPED_TRACE(name);
      ClipRef c = bank.Get(name);
      ASSERT_TRUE(c);
      EXPECT_EQ(c->name, name);
      EXPECT_EQ(c->channels(), 1);
      EXPECT_EQ(c->frequency(), Sounds::Get(name)->frequency());
      EXPECT_TRUE(c->samples() == Sounds::Get(name)->samples());
      EXPECT_EQ(bank.Get(name), c);  // shared
    }
  };
  // Tells a file that was left alone from one that was replaced with the same bytes, which a
  // comparison of contents can't. A missing file gives 0.
  auto inode = [&file] {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? st.st_ino : ino_t(0);
  };
  std::string good;
  {
    SoundBank first(file);
    expectMade(first);
    ASSERT_TRUE(Files::ReadAll(file, good));
  }
  {
    const ino_t was = inode();
    SoundBank second(file);  // reads the file, and leaves it as it was
    expectMade(second);
    EXPECT_EQ(inode(), was);  // not written again
    Log::SetStderr(false);
    EXPECT_EQ(second.Get("Trumpet"), nullptr);
    Log::SetStderr(true);
    std::string now;
    ASSERT_TRUE(Files::ReadAll(file, now));
    EXPECT_TRUE(now == good);
  }
  const long half = long(good.size() / 2);
  struct Case {
    const char* name;
    bool present;
    long keep;      // bytes of the good file kept; -1: all
    long flip;      // the byte changed; -1: none
    const char* add;
    bool removed;   // found out when the samples are read
  } cases[] = {
      {"missing", false, -1, -1, "", false},
      {"empty", true, 0, -1, "", false},
      {"cut in half", true, half, -1, "", false},
      {"last byte gone", true, long(good.size()) - 1, -1, "", false},
      {"a sample changed", true, -1, half, "", true},
      {"the last sample changed", true, -1, long(good.size()) - 1, "", true},
      {"the head changed", true, -1, 8, "", false},
      {"the build's id changed", true, -1, 20, "", false},  // after the magic, layout, head length, id length
      {"a byte more", true, -1, -1, "x", false},
      {"another file", true, 0, -1, "VPSOUNDS but not a cache file at all", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Files::Remove(file);
    if (c.present) {
      // The cut comes first, then the changed byte, and the added text goes on last. XOR with 0x40
      // toggles a single bit, so the byte is sure to differ whatever it was. A keep of 0 leaves
      // only the added text.
      std::string bad = c.keep < 0 ? good : good.substr(0, size_t(c.keep));
      if (c.flip >= 0) bad[size_t(c.flip)] = char(bad[size_t(c.flip)] ^ 0x40);
      ASSERT_TRUE(Files::WriteAtomic(file, bad + c.add));
    }
    {
      SoundBank bank(file);
      // Whatever the damage, this same bank has to give the right sounds. Damage to the length or
      // the head is also repaired in the file here, while a changed sample byte only gets the file
      // removed, and the next bank writes it.
      expectMade(bank);
    }
    if (c.removed) {
      EXPECT_FALSE(Files::Exists(file));
      SoundBank next(file);
      expectMade(next);
    }
    std::string now;
    ASSERT_TRUE(Files::ReadAll(file, now));
    // The remade file must match the first one byte for byte, so the writer may not put in
    // anything that differs from one writing to the next, such as a time.
    EXPECT_TRUE(now == good);
  }
  // A file that cannot be written keeps nothing, and the sounds are made all the same.
  SoundBank nowhere(dir.path + "/no such folder/sounds.cache");
  expectMade(nowhere);
  EXPECT_FALSE(Files::Exists(dir.path + "/no such folder/sounds.cache"));
}

// ---- the real gameplay scene ----

class GameplayServices : public GameplayWorld {};

TEST_F(GameplayServices, AFreshStoreStartsWithTheGrantTheLabelAndTheGameplayMusic) {
  Frames(1);
  EXPECT_EQ(GlobleData::Coin(), 1200);
  Text* label = UI::FindText("CoinText");
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text, "1200");
  ASSERT_TRUE(SoundManager::Instance);
  EXPECT_TRUE(SoundManager::Instance->gameplaySound->isPlaying());
  EXPECT_FALSE(SoundManager::Instance->mainMainSound->isPlaying());
  EXPECT_FALSE(SoundManager::Instance->splashSound->isPlaying());
}

TEST_F(GameplayServices, RestartsGrantNothingMore) {
  Frames(1);
  for (int i = 0; i < 3; ++i) {
    CoinManager::instance->Add_Coins(12);
    Restart();
    Frames(1);
    // The rounds expect 1212, 1224 and 1236. A grant repeated on restart would already give 2412
    // in the first.
    EXPECT_EQ(GlobleData::Coin(), 1212 + 12 * i);
    EXPECT_EQ(UI::FindText("CoinText")->text, std::to_string(1212 + 12 * i));
  }
}

TEST_F(GameplayServices, TheRegistryNamesTheScenesParts) {
  Frames(1);
  ReferenceManager* r = ReferenceManager::instance.get();
  ASSERT_TRUE(r);
  // Comparing with the component found in the scene catches a reference to a wrong object, which a
  // check for null would let through.
  EXPECT_EQ(r, Find<ReferenceManager>());
  EXPECT_EQ(r->animalPrefabController.get(), Find<AnimalPrefabController>());
  EXPECT_EQ(r->playerController.get(), Find<PlayerController>());
  EXPECT_EQ(r->voiceRecorderManager.get(), Find<VoiceRecorderManager>());
  EXPECT_EQ(r->randomImageSelector.get(), Find<RandomImageSelector>());
  EXPECT_EQ(r->coinShopSystemManager.get(), Find<CoinShopSystemManager>());
  EXPECT_EQ(CoinManager::instance.get(), Find<CoinManager>());
  EXPECT_EQ(FindObjectsOfType<SoundManager>().size(), 1u);
}

// A clip the scene forgets (or asks for by a wrong name) would leave its effect silent.
TEST_F(GameplayServices, TheSoundManagerHasEverySourceAndClip) {
  Frames(1);
  SoundManager* m = SoundManager::Instance.get();
  ASSERT_TRUE(m);
  const std::pair<const char*, const Ref<AudioSource>*> sources[] = {
      {"splashSound", &m->splashSound}, {"mainMainSound", &m->mainMainSound},
      {"gameplaySound", &m->gameplaySound}, {"sfxSource", &m->sfxSource}};
  for (const auto& [name, source] : sources) EXPECT_TRUE(*source) << name;
  const std::pair<const char*, const ClipRef*> clips[] = {
      {"clickNextSound", &m->clickNextSound},       {"clickBackSound", &m->clickBackSound},
      {"shuffleSound", &m->shuffleSound},           {"shuffleResultSound", &m->shuffleResultSound},
      {"coinCollectSound", &m->coinCollectSound},   {"recordStartSound", &m->recordStartSound},
      {"recordEndSound", &m->recordEndSound},       {"unlockAnimalSound", &m->unlockAnimalSound},
      {"buyAnimalSound", &m->buyAnimalSound},       {"playerFootstepSound", &m->playerFootstepSound}};
  for (const auto& [name, clip] : clips) EXPECT_TRUE(*clip) << name;
  // The effects source is left out, since its clips come from the manager's own fields with each
  // effect. The music sources need both a clip and the loop flag, or the music would be missing or
  // stop after one pass.
  for (const auto& [name, source] : sources)
    if (source != &m->sfxSource) {
      EXPECT_TRUE((*source)->clip) << name;
      EXPECT_TRUE((*source)->loop) << name;
    }
}

TEST_F(GameplayServices, TheNamedObjectsAreThere) {
  Frames(1);
  SceneObject* player = Named("Player");
  ASSERT_TRUE(player);
  EXPECT_EQ(player->tag, "Player");
  SceneObject* carry = Named("CarryPoint");
  ASSERT_TRUE(carry);
  // The parent link makes CarryPoint move with the player; a point placed beside the player would
  // pass the name check but stay behind.
  EXPECT_EQ(carry->transform().parent(), &player->transform());
  for (const char* button : {"PickButton", "DropButton"}) EXPECT_TRUE(UI::FindButton(button)) << button;
  EXPECT_TRUE(UI::FindText("CoinText"));
}

}  // namespace

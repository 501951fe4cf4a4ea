// The gameplay scene. This builder makes the screen and the services (registry, wallet, sound,
// emoji bubbles), lets the hub's part make its buttons and labels, lets the character's part
// make the character and its carry point, makes the animals' roster, lets the recorder's and the
// shop's parts make theirs, adds the hub's overlays and last wires the registry to what the
// parts made.
#include "Scripts/AnimalEmojiManager.h"
#include "Scripts/AnimalPickController.h"
#include "Scripts/AnimalPrefabController.h"
#include "Scripts/CoinManager.h"
#include "Scripts/CoinShopSystemManager.h"
#include "Scripts/GameManager.h"
#include "Scripts/PlayerController.h"
#include "Scripts/RandomImageSelector.h"
#include "Scripts/ReferenceManager.h"
#include "Scripts/SaveWarning.h"
#include "Scripts/SoundManager.h"
#include "Scripts/VoiceRecorderManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "scenes/ArtAnimals.h"
#include "scenes/ArtCharacter.h"
#include "scenes/ArtEmoji.h"
#include "scenes/GameplayScene.h"
#include "scenes/SceneSound.h"
#include "scenes/UiKit.h"

namespace {
void BuildServices(GameplayScene& g) {
  g.registry = SceneObject::Create("ReferenceManager")->AddComponent<ReferenceManager>();

  // The wallet and its label, top right, on a pill dark enough to read over an animal.
  g.wallet = SceneObject::Create("CoinManager")->AddComponent<CoinManager>();
  Image* pill = UiKit::Panel(g.canvas->transform(), "CoinPanel", {1, 1}, {-110, -50}, {190, 64}, {0.16f, 0.22f, 0.14f, 0.92f});
  Image* icon = UiKit::Panel(pill->transform(), "CoinIcon", {0, 0.5f}, {34, 0}, {44, 44}, Color::white());
  icon->sprite = kCoinSprite;
  g.wallet->coinText = UiKit::Label(pill->transform(), "CoinText", "0", {0.5f, 0.5f}, {20, 0}, {130, 56}, 34,
                                    Color::white());

  // Told while the game cannot save, under the balance and over every panel.
  SceneObject* top = UiKit::Canvas("NoticeCanvas", 10);
  Image* notice = UiKit::Panel(top->transform(), "SaveNotice", {0.5f, 1}, {0, -122}, {440, 52},
                               {0.72f, 0.16f, 0.14f, 0.95f});
  notice->raycastTarget = false;
  UiKit::Label(notice->transform(), "SaveNoticeText", "Progress is not being saved", {0.5f, 0.5f}, {0, 0},
               {420, 44}, 26, Color::white());
  SceneObject::Create("SaveWarning")->AddComponent<SaveWarning>()->notice = &notice->gameObject();
  notice->gameObject().SetActive(false);

  g.sound = BuildSoundManager();

  // Emoji bubbles over the free animals (the character's jump uses its pictures too).
  g.emoji = SceneObject::Create("AnimalEmojiManager")->AddComponent<AnimalEmojiManager>();
  g.emoji->emojiSprites = EmojiSprites();
  // The animals are about one unit tall: a bubble starts at the top of the head (an emoji is
  // 0.6 units) and rises about its own height, so it stays with its animal.
  g.emoji->startYOffset = 0.8f;
  g.emoji->moveDistance = 0.6f;
}

// The roster with its templates, and the Pick and Drop buttons.
void BuildAnimals(GameplayScene& g) {
  RegisterAnimalArt();
  auto* o = SceneObject::Create("AnimalPrefabController");
  AnimalPrefabController* roster = o->AddComponent<AnimalPrefabController>();
  o->AddComponent<AnimalPickController>();
  roster->animalPrefabs = AnimalTemplates();
  roster->coinPrefab = CoinTemplate();
  roster->emojiManager = g.emoji;
  if (g.carryPoint) roster->animalSpawnPoint = &g.carryPoint->gameObject();
  if (g.player) roster->playerTransform = g.player;
  // Inside the fence, with room for the character to stand beside an animal at its edge.
  const float reach = kGroundSize / 2 - 0.5f;
  roster->groundMin = {-reach, -reach};
  roster->groundMax = {reach, reach};
  g.roster = roster;

  Ref<AnimalPrefabController> r(roster);
  UiKit::MakeButton(g.canvas->transform(), "PickButton", "Pick", {1, 0}, {-235, 140}, {140, 90},
                    [r] { if (r) r->PickAnimal(); }, {0.6f, 0.9f, 0.55f, 1});
  UiKit::MakeButton(g.canvas->transform(), "DropButton", "Drop", {1, 0}, {-235, 250}, {140, 90},
                    [r] { if (r) r->DropAnimal(); }, {0.95f, 0.8f, 0.5f, 1});
}

void WireRegistry(GameplayScene& g) {
  ReferenceManager& r = *g.registry;
  r.gameManager = g.hub;
  r.voiceRecorderManager = g.recorder;
  r.playerController = g.playerController;
  r.randomImageSelector = g.shuffle;
  r.animalPrefabController = g.roster;
  r.coinShopSystemManager = g.shop;
  if (!g.hub || !g.recorder || !g.playerController || !g.shuffle || !g.roster || !g.shop)
    Log::Error("The gameplay scene is missing one of its main parts (hub, recorder, character, shuffle, roster, shop)");
}
}  // namespace

void BuildGameplay() {
  GameplayScene g;
  g.canvas = UiKit::Canvas("Canvas");
  BuildServices(g);
  BuildHub(g);
  BuildCharacter(g);
  BuildAnimals(g);
  BuildRecorder(g);
  BuildShop(g);
  BuildHubOverlays(g);
  WireRegistry(g);
  Log::Info("Gameplay scene ready");
}

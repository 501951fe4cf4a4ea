// The splash and the main menu, drawn as the game is: the meadow behind them, the title sign,
// the character and a few animals on the grass, the shop's cream cards for their panels.
#include "scenes/Menus.h"

#include <string>

#include "Scripts/Ads/BannerAdz.h"
#include "Scripts/Ads/CustomMediumBanner.h"
#include "Scripts/LoadingScreen.h"
#include "Scripts/MainMenuManager.h"
#include "Scripts/Splash.h"
#include "engine/core/Log.h"
#include "scenes/AdsManagerObject.h"
#include "scenes/ArtAnimals.h"
#include "scenes/ArtCharacter.h"
#include "scenes/ArtMenus.h"
#include "scenes/ArtRecorder.h"
#include "scenes/ArtShop.h"
#include "scenes/SceneSound.h"
#include "scenes/UiKit.h"

namespace {
constexpr Color kGreen{0.45f, 0.82f, 0.35f, 1}, kBlue{0.45f, 0.72f, 0.98f, 1}, kRed{0.95f, 0.5f, 0.45f, 1};
constexpr Color kOrange{0.98f, 0.72f, 0.28f, 1}, kWhite{1, 1, 1, 1}, kInk = UiKit::kTitleInk;

// A button with a label in the cards' ink.
Button* FaceButton(Transform& parent, const std::string& name, const std::string& label, Vector2 anchor, Vector2 pos,
                   Vector2 size, std::function<void()> onClick, Color face, int fontSize = 30) {
  Button* b = UiKit::MakeButton(parent, name, "", anchor, pos, size, std::move(onClick), face);
  if (!label.empty())
    UiKit::Label(b->transform(), name + "Label", label, {0.5f, 0.5f}, {0, 2}, size, fontSize, kInk);
  return b;
}

// A round button with an emoji icon and a caption under it.
Button* IconButton(Transform& parent, const std::string& name, const std::string& icon, const std::string& caption,
                   Vector2 anchor, Vector2 pos, std::function<void()> onClick, Color face) {
  Button* b = UiKit::MakeButton(parent, name, "", anchor, pos, {96, 96}, std::move(onClick), face);
  b->GetComponent<Image>()->sprite = "RoundButtonFace";
  UiKit::Picture(b->transform(), name + "Icon", icon, {0, 4}, {52, 52});
  UiKit::Label(b->transform(), name + "Caption", caption, {0.5f, 0}, {0, -20}, {150, 30}, 21, kInk);
  return b;
}

// Where the character and the animals stand on the grass.
struct Standing {
  const char* name;
  const char* sprite;
  Vector2 feet;  // from the bottom centre of the screen
  float size;
};
constexpr Standing kSplashGroup[] = {
    {"MenuDog", "AnimalDog", {-185, 300}, 130},      {"MenuCat", "AnimalCat", {175, 285}, 125},
    {"MenuPlayer", "PlayerCharacter", {-20, 330}, 170}, {"MenuBunny", "AnimalBunny", {85, 215}, 110},
    {"MenuChick", "AnimalChick", {-95, 190}, 90},
};
// On the menu they stand back, behind Play.
constexpr Standing kMenuGroup[] = {
    {"MenuDog", "AnimalDog", {-190, 345}, 125},       {"MenuCat", "AnimalCat", {185, 340}, 120},
    {"MenuChick", "AnimalChick", {-105, 330}, 85},    {"MenuBunny", "AnimalBunny", {100, 325}, 100},
    {"MenuPlayer", "PlayerCharacter", {0, 345}, 165},
};

// What both scenes show behind their panels: the meadow, the title and the animals on the grass.
template <size_t N>
void Scenery(Transform& canvas, const Standing (&group)[N]) {
  RegisterMenuArt();
  RegisterShopArt();
  RegisterAnimalArt();
  RegisterCharacterArt();
  Image* meadow = UiKit::Picture(canvas, "Meadow", "MenuMeadow", {0, 0}, {0, 0});
  auto* r = meadow->GetComponent<RectTransform>();
  r->anchorMin = {0, 0};
  r->anchorMax = {1, 1};

  Image* sign = UiKit::Picture(canvas, "TitleSign", "MenuTitleSign", {0, -250}, {440, 200}, {0.5f, 1});
  UiKit::Label(sign->transform(), "TitleShadow", "Voice Pets", {0.5f, 0.5f}, {3, 19}, {420, 90}, 64,
               Color{0.4f, 0.22f, 0.08f, 0.8f});
  UiKit::Label(sign->transform(), "Title", "Voice Pets", {0.5f, 0.5f}, {0, 22}, {420, 90}, 64, kWhite);

  for (const Standing& s : group) {
    Image* picture = UiKit::Picture(canvas, s.name, s.sprite, s.feet, {s.size, s.size}, {0.5f, 0});
    picture->GetComponent<RectTransform>()->pivot = {0.5f, 0};
  }
}
}  // namespace

void BuildSplash() {
  BuildPersistentObjects();  // the ad manager's object, kept for the whole run
  SceneObject* canvas = UiKit::Canvas("Canvas");
  Transform& c = canvas->transform();
  Scenery(c, kSplashGroup);
  BuildSoundManager();

  // The loading panel: a bar near the bottom, filling while the panel is up.
  SceneObject* loadingPanel = UiKit::Fill(c, "LoadingPanel");
  UiKit::Label(loadingPanel->transform(), "LoadingText", "Loading...", {0.5f, 0}, {0, 150}, {400, 50}, 32, kWhite);
  UiKit::Picture(loadingPanel->transform(), "LoadingBarFrame", "MenuLoadingFrame", {0, 100}, {416, 52}, {0.5f, 0});
  Image* bar = UiKit::Picture(loadingPanel->transform(), "LoadingBar", "MenuLoadingFill", {0, 100}, {400, 36}, {0.5f, 0});
  bar->fillMethod = FillMethod::Horizontal;
  bar->SetFillAmount(0);
  LoadingScreen* loader = loadingPanel->AddComponent<LoadingScreen>();
  loader->fillImage = bar;
  loader->splashDuration = 3.5f;
  loadingPanel->SetActive(false);

  // The game's own consent panel, until the player accepts.
  UiKit::Modal consent = UiKit::ModalPanel(c, "ConsentPanel", "Your Privacy", {460, 580});
  consent.card->gameObject().GetComponent<RectTransform>()->anchoredPosition = {0, -75};
  UiKit::Picture(*consent.card, "ConsentIcon", "MenuIconConsent", {0, 150}, {90, 90});
  UiKit::Label(*consent.card, "ConsentText",
               "Voice Pets is free thanks to ads. To show them, we and our partners use data such as your "
               "device's advertising ID. Tap Accept to agree, or read our privacy policy first.",
               {0.5f, 0.5f}, {0, 10}, {390, 190}, 23, kInk);
  auto* splashObject = SceneObject::Create("Splash");
  Splash* splash = splashObject->AddComponent<Splash>();
  Ref<Splash> s(splash);
  FaceButton(*consent.card, "ConsentAcceptButton", "Accept", {0.5f, 0}, {0, 150}, {300, 84}, [s] {
    if (s) s->Loading();
  }, kGreen, 34);
  FaceButton(*consent.card, "ConsentPrivacyButton", "Privacy Policy", {0.5f, 0}, {0, 60}, {300, 70}, [s] {
    if (s) s->OnClickPrivacyPolicyBtn();
  }, kBlue, 26);
  consent.root->SetActive(false);

  splash->consentPanel = consent.root;
  splash->loadingPanel = loadingPanel;
  Log::Info("Splash scene ready");
}

namespace {
struct Tip {
  const char* title;
  const char* picture;
  const char* text;
};
// The eight pre-play panels: a tip each.
constexpr Tip kTips[8] = {
    {"Meet Your Pets", "AnimalCat", "Cats, dogs, bunnies and more are waiting to live on your farm."},
    {"Hatch an Egg", "ShopEgg1", "Walk into the egg shop and stay until its bar is full."},
    {"Give It a Voice", "RecorderMic", "Record any sound with the microphone: your pet will say it!"},
    {"Collect Coins", "Coin", "Free pets drop coins. Walk over them to fill your wallet."},
    {"Carry Your Pets", "AnimalBunny", "Walk up to a pet and press Pick to carry it around."},
    {"Kick and Jump", "AnimalDog", "Press Kick near a pet to send it hopping away."},
    {"The Animal Camp", "ShopCampIcon", "Visit the camp to unlock new kinds of animals."},
    {"Ready to Play!", "AnimalChick", "Your farm is waiting for you. Have fun!"},
};
}  // namespace

void BuildMainMenu() {
  RegisterRecorderArt();
  SceneObject* canvas = UiKit::Canvas("Canvas");
  Transform& c = canvas->transform();
  BuildSoundManager();

  auto* menuObject = SceneObject::Create("MainMenuManager");
  MainMenuManager* menu = menuObject->AddComponent<MainMenuManager>();
  Ref<MainMenuManager> m(menu);
  auto call = [m](void (MainMenuManager::*op)()) {
    return [m, op] {
      if (m) (m.get()->*op)();
    };
  };

  // The main panel: the scenery, Play, the three links and the exit button.
  SceneObject* main = UiKit::Fill(c, "MainMenuPanel");
  main->AddComponent<BannerAdz>();  // the menu shows the banner
  Transform& mt = main->transform();
  Scenery(mt, kMenuGroup);
  FaceButton(mt, "PlayButton", "PLAY", {0.5f, 0}, {0, 255}, {320, 110}, call(&MainMenuManager::OnClickPlayBtn),
             kGreen, 52);
  Image* bar = UiKit::Picture(mt, "MenuBar", "MenuBar", {0, 70}, {540, 160}, {0.5f, 0});
  Transform& bt = bar->transform();
  IconButton(bt, "PrivacyButton", "MenuIconPrivacy", "Privacy", {0.5f, 0.5f}, {-160, 22},
             call(&MainMenuManager::Privacy), kBlue);
  IconButton(bt, "MoreGamesButton", "MenuIconMoreGames", "More Games", {0.5f, 0.5f}, {0, 22},
             call(&MainMenuManager::MoreGame), kOrange);
  IconButton(bt, "RateUsButton", "MenuIconRateUs", "Rate Us", {0.5f, 0.5f}, {160, 22},
             call(&MainMenuManager::RateUs), kGreen);
  Button* exitButton = IconButton(mt, "ExitButton", "MenuIconExit", "", {0, 1}, {50, -50},
                                  call(&MainMenuManager::OnClickEixt), kRed);
  exitButton->GetComponent<RectTransform>()->sizeDelta = {76, 76};
  exitButton->transform().children()[0]->gameObject().GetComponent<RectTransform>()->sizeDelta = {42, 42};

  // The pre-play panels. Next goes on behind the overlay and asks for an interstitial a second
  // later: the second network's on the first panel of a pair, the mediation network's on the
  // second. Back goes one panel back.
  std::vector<Ref<SceneObject>> panels;
  for (int i = 0; i < 8; ++i) {
    const std::string n = std::to_string(i + 1);
    const Tip& tip = kTips[i];
    UiKit::Modal p = UiKit::ModalPanel(c, "PrePlayPanel" + n, tip.title);
    UiKit::Picture(*p.card, "PrePlayPicture" + n, tip.picture, {0, 90}, {170, 170});
    UiKit::Label(*p.card, "PrePlayText" + n, tip.text, {0.5f, 0.5f}, {0, -60}, {380, 110}, 26, kInk);
    const bool first = i % 2 == 0;
    auto ad = first ? &MainMenuManager::ShowAdmob_Interstitial : &MainMenuManager::ShowMax_Interstitial;
    FaceButton(*p.card, "PrePlayNext" + n + "Button", "Next", {0.5f, 0}, {95, 70}, {170, 74}, [m, ad] {
      if (!m) return;
      m->OnNextClick();
      (m.get()->*ad)();
    }, kGreen, 30);
    FaceButton(*p.card, "PrePlayBack" + n + "Button", "Back", {0.5f, 0}, {-95, 70}, {170, 74},
               call(&MainMenuManager::OnBackClick), kRed, 30);
    p.root->SetActive(false);
    panels.push_back(p.root);
  }

  // The loading overlay over everything but the exit panel, with a bar that fills while it waits.
  Image* overlay = UiKit::Fill(c, "LoadingOverlay")->AddComponent<Image>();
  overlay->color = {0.05f, 0.1f, 0.05f, 0.8f};
  Transform& ot = overlay->transform();
  Image* card = UiKit::Panel(ot, "LoadingOverlayCard", {0.5f, 0.5f}, {0, 0}, {400, 360}, Color::white());
  card->sprite = "ShopPanel";
  Transform& ct = card->transform();
  UiKit::Label(ct, "LoadingOverlayText", "Loading...", {0.5f, 1}, {0, -33}, {360, 44}, 30, kInk);
  UiKit::Picture(ct, "LoadingOverlayChick", "AnimalChick", {0, 0}, {150, 150});
  UiKit::Picture(ct, "LoadingOverlayBarFrame", "MenuLoadingFrame", {0, -115}, {312, 40});
  Image* overlayBar = UiKit::Picture(ct, "LoadingOverlayBar", "MenuLoadingFill", {0, -115}, {300, 28});
  overlayBar->fillMethod = FillMethod::Horizontal;
  LoadingScreen* filler = overlay->gameObject().AddComponent<LoadingScreen>();
  filler->fillImage = overlayBar;
  filler->splashDuration = 3.0f;  // the menu's wait behind the overlay
  overlay->gameObject().SetActive(false);

  // The exit panel, tall enough to frame the medium rectangle it shows between its message and
  // its buttons (the ad sits at the bottom centre of the screen).
  UiKit::Modal exit = UiKit::ModalPanel(c, "ExitPanel", "Leave the Game?", {460, 760});
  exit.card->gameObject().GetComponent<RectTransform>()->anchoredPosition = {0, 40};
  UiKit::Picture(*exit.card, "ExitPicture", "AnimalCat", {0, 200}, {120, 120});
  UiKit::Label(*exit.card, "ExitText", "Your pets will miss you!", {0.5f, 0.5f}, {0, 110}, {380, 40}, 26, kInk);
  Image* adSlot = UiKit::Panel(*exit.card, "ExitAdSlot", {0.5f, 0.5f}, {0, -80}, {312, 262}, {0, 0, 0, 0.06f});
  adSlot->raycastTarget = false;
  exit.root->AddComponent<CustomMediumBanner>();
  FaceButton(*exit.card, "QuitButton", "Quit", {0.5f, 0}, {-95, 65}, {170, 74}, call(&MainMenuManager::Quit), kRed,
             30);
  Ref<SceneObject> exitRoot(exit.root);
  FaceButton(*exit.card, "ExitCancelButton", "Stay", {0.5f, 0}, {95, 65}, {170, 74}, [m, exitRoot] {
    if (m) m->OnPlayClickSound();
    if (exitRoot) exitRoot->SetActive(false);
  }, kGreen, 30);

  menu->allPanels = panels;
  menu->main_Menu = main;
  menu->exitPanel = exit.root;
  menu->loading = &overlay->gameObject();
  Log::Info("Main menu ready");
}

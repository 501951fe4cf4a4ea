// The shop part of the gameplay scene: the shop zones in the world, the fill bar, the egg and
// camp panels, the not-enough-coins panel and the shuffle reveal.
#include <string>
#include <utility>
#include <vector>

#include "Scripts/CoinShopSystemManager.h"
#include "Scripts/ComingSoon.h"
#include "Scripts/InteractPlayer.h"
#include "Scripts/RandomImageSelector.h"
#include "Scripts/VoiceRecorderManager.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "scenes/ArtAnimals.h"
#include "scenes/ArtShop.h"
#include "scenes/GameplayScene.h"
#include "scenes/UiKit.h"

namespace {
constexpr Color kTitle = UiKit::kTitleInk;

// A trigger area of the world with its picture on the ground.
SceneObject* Zone(const std::string& name, Vector3 at, const char* sprite) {
  auto* z = SceneObject::Create(name);
  z->transform().SetPosition(at);
  auto* box = z->AddComponent<BoxCollider2D>();
  box->SetSize({2.6f, 2.6f});
  box->SetIsTrigger(true);
  auto* art = z->AddComponent<SpriteRenderer>();
  art->SetSprite(sprite);
  art->sortingOrder = -10;
  return z;
}

using UiKit::Modal;
using UiKit::ModalPanel;

constexpr const char* kHatching = "Hatching...";

// The reveal card's title: "Hatching..." while the pictures flip, the animal's name once the
// shine shows the one locked.
struct RevealTitle : Behaviour {
  Ref<Text> title;
  Ref<Image> picture;
  Ref<Image> shine;
  std::vector<std::pair<std::string, std::string>> names;  // picture, animal
  void LateUpdate() override {
    if (!title) return;
    std::string text = kHatching;
    if (shine && picture && shine->gameObject().activeSelf())
      for (const auto& [pic, animal] : names)
        if (pic == picture->sprite) text = "It's a " + animal + "!";
    title->text = text;
  }
};

}  // namespace

void BuildShop(GameplayScene& g) {
  RegisterShopArt();
  Transform& canvas = g.canvas->transform();

  auto* shopObject = SceneObject::Create("CoinShopSystem");
  CoinShopSystemManager* shop = shopObject->AddComponent<CoinShopSystemManager>();
  Ref<CoinShopSystemManager> s(shop);
  g.shop = shop;

  // The zones. The egg shop is the character part's object (the tutorial leads there).
  if (g.eggShopZone)
    g.eggShopZone->AddComponent<InteractPlayer>()->shopIndex = 0;
  else
    Log::Error("The gameplay scene has no egg shop zone");
  // The two stalls beside them are not open yet: walking in shows the coming-soon label.
  Zone("ShopZone1", {-5.5f, -5.5f, 0}, "ShopZoneStall")->AddComponent<ComingSoon>();
  Zone("ShopZone2", {5.5f, -5.5f, 0}, "ShopZoneStall")->AddComponent<ComingSoon>();
  Zone("CampZone", {5.5f, 5.5f, 0}, "ShopZoneCamp")->AddComponent<InteractPlayer>()->shopIndex = 3;

  // The fill bar, over the character's head (the camera keeps the character in the middle), on
  // an opaque track so that the zone's picture behind it does not show through its empty part.
  Image* track = UiKit::Panel(canvas, "FillBarTrack", {0.5f, 0.5f}, {0, 140}, {304, 32}, Color::white());
  track->sprite = "ShopFillTrack";
  track->raycastTarget = false;
  Image* bar = UiKit::Panel(canvas, "FillBar", {0.5f, 0.5f}, {0, 140}, {300, 28}, Color::white());
  bar->sprite = "ShopFillBar";
  bar->fillMethod = FillMethod::Horizontal;
  bar->raycastTarget = false;
  bar->SetFillAmount(0);
  UiKit::Picture(bar->transform(), "FillBarFrame", "ShopFillFrame", {0, 0}, {308, 34});
  bar->gameObject().SetActive(false);
  UiKit::ShowWith(*track, bar->gameObject());
  shop->playerLoadingFiller = bar;

  // The egg shop: three eggs with their prices.
  Modal eggPanel = ModalPanel(canvas, "EggPanel", "Egg Shop");
  Transform& eggs = *eggPanel.card;
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i + 1);
    const float x = -140.f + 140.f * float(i);
    UiKit::Picture(eggs, "EggPicture" + n, "ShopEgg" + n, {x, 60}, {100, 124});
    shop->costText.push_back(
        UiKit::Label(eggs, "EggCost" + n + "Text", "", {0.5f, 0.5f}, {x, -40}, {130, 44}, 30, kTitle));
    UiKit::MakeButton(eggs, "BuyEgg" + n + "Button", "Buy", {0.5f, 0.5f}, {x, -110}, {120, 60}, [s, i] {
      if (s) s->BuyEgg(i);
    });
  }
  UiKit::MakeButton(eggs, "EggPanelCloseButton", "Close", {0.5f, 0.5f}, {0, -220}, {200, 64},
                    [s] {
                      if (s) s->CloseShopPanel();
                    },
                    {0.9f, 0.5f, 0.45f, 1});
  shop->eggPanel = eggPanel.root;

  // The animal camp: the current item's price, bought with coins or for a rewarded video.
  Modal campPanel = ModalPanel(canvas, "CampPanel", "Animal Camp");
  Transform& camp = *campPanel.card;
  UiKit::Picture(camp, "CampPicture", "ShopCampIcon", {0, 80}, {180, 140});
  shop->campCostText = UiKit::Label(camp, "CampCostText", "", {0.5f, 0.5f}, {0, -20}, {200, 48}, 32, kTitle);
  UiKit::MakeButton(camp, "BuyCampButton", "Buy", {0.5f, 0.5f}, {-95, -100}, {170, 64}, [s] {
    if (s) s->BuyCurrentShop(false);
  });
  UiKit::MakeButton(camp, "CampRewardButton", "Watch ad", {0.5f, 0.5f}, {95, -100}, {170, 64},
                    [s] {
                      if (s) s->OnClickRewardedUnlockShopItem();
                    },
                    {0.5f, 0.75f, 0.95f, 1});
  UiKit::MakeButton(camp, "CampPanelCloseButton", "Close", {0.5f, 0.5f}, {0, -220}, {200, 64},
                    [s] {
                      if (s) s->CloseShopPanel();
                    },
                    {0.9f, 0.5f, 0.45f, 1});
  shop->campPanel = campPanel.root;

  // Not enough coins, drawn over the shop panels.
  Modal iap = ModalPanel(canvas, "IAPCoinsPanel", "Not enough coins!");
  UiKit::Label(*iap.card, "IAPCoinsMessage", "Collect the coins your animals drop.", {0.5f, 0.5f}, {0, 20},
               {400, 60}, 24, kTitle);
  UiKit::MakeButton(*iap.card, "IAPCoinsCloseButton", "OK", {0.5f, 0.5f}, {0, -220}, {200, 64}, [s] {
    if (s) s->CloseIAPCoinsPanel();
  });
  shop->iAPCoinsPanel = iap.root;

  // The shuffle reveal: the flipping picture with the shine behind it.
  Modal reveal = ModalPanel(canvas, "ShufflerPanel", kHatching);
  Image* shine = UiKit::Picture(*reveal.card, "ShuffleShine", "ShopShine", {0, -10}, {340, 340});
  Image* flip = UiKit::Picture(*reveal.card, "ShuffleImage", "", {0, -10}, {240, 240});
  shine->gameObject().SetActive(false);
  auto* title = reveal.root->AddComponent<RevealTitle>();
  title->title = reveal.card->Find("ShufflerPanelTitle")->gameObject().GetComponent<Text>();
  title->picture = flip;
  title->shine = shine;
  const std::vector<Template> kinds = AnimalTemplates();
  const std::vector<std::string> pictures = AnimalPictures();
  for (size_t i = 0; i < kinds.size() && i < pictures.size(); ++i) title->names.emplace_back(pictures[i], kinds[i].name);

  auto* revealObject = SceneObject::Create("ShuffleReveal");
  RandomImageSelector* shuffle = revealObject->AddComponent<RandomImageSelector>();
  shuffle->sprites = AnimalPictures();  // the roster's templates, in their order
  if (!shuffle->sprites.empty()) flip->sprite = shuffle->sprites[0];
  shuffle->shufflerPanel = reveal.root;
  shuffle->targetImage = flip;
  shuffle->assignTargetShiner = shine;
  g.shuffle = shuffle;

  if (g.recorder) shop->voiceRecorderPanel = g.recorder->voiceRecorderPanel;
  eggPanel.root->SetActive(false);
  campPanel.root->SetActive(false);
}

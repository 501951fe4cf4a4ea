// The hub part of the gameplay scene: the home and coin-reward buttons, the coming-soon label
// that the coming-soon zones share, the ad-break countdown and, over everything, the ad-break
// panel.
//
// The screen's top: the home and coin-reward buttons on the left of the first row, the coin
// label on its right; the banner strip sits centred below them, the countdown left of it.
#include "Scripts/AdTimer.h"
#include "Scripts/Ads/BannerAdz.h"
#include "Scripts/GameManager.h"
#include "engine/ui/CanvasGroup.h"
#include "scenes/ArtAnimals.h"
#include "scenes/ArtKit.h"
#include "scenes/GameplayScene.h"
#include "scenes/UiKit.h"

namespace {
using S = SpriteShape;

void RegisterHubArt() {
  ArtKit::Add("HudPill", {S::RoundedRect({0, 0}, {200, 64}, 26, {0.12f, 0.2f, 0.1f, 0.55f})});
  ArtKit::Add("HudButtonHome", {S::RoundedRect({0, -3}, {110, 64}, 22, {0, 0, 0, 0.2f}),
                                S::RoundedRect({0, 0}, {110, 64}, 22, {0.98f, 0.98f, 0.95f})});
  ArtKit::Add("HudButtonReward", {S::RoundedRect({0, -3}, {160, 64}, 22, {0, 0, 0, 0.2f}),
                                  S::RoundedRect({0, 0}, {160, 64}, 22, {0.45f, 0.78f, 0.35f})});
  ArtKit::Add("HudBreakCard", {S::RoundedRect({0, -6}, {400, 220}, 36, {0, 0, 0, 0.25f}),
                               S::RoundedRect({0, 0}, {400, 220}, 36, {1, 0.96f, 0.86f}),
                               S::RoundedRect({0, 70}, {360, 60}, 22, {0.98f, 0.7f, 0.3f})});
}

Button* HudButton(Transform& canvas, const char* name, const char* sprite, const char* label, Vector2 pos,
                  Vector2 size, Color ink, std::function<void()> onClick) {
  Button* b = UiKit::MakeButton(canvas, name, "", {0, 1}, pos, size, std::move(onClick), Color::white());
  b->gameObject().GetComponent<Image>()->sprite = sprite;
  UiKit::Label(b->transform(), std::string(name) + "Label", label, {0.5f, 0.5f}, {0, 0}, size, 26, ink);
  return b;
}
}  // namespace

void BuildHub(GameplayScene& g) {
  RegisterHubArt();
  Transform& canvas = g.canvas->transform();
  auto* hubObject = SceneObject::Create("GameManager");
  GameManager* hub = hubObject->AddComponent<GameManager>();
  hubObject->AddComponent<BannerAdz>();  // the gameplay screen shows the banner
  g.hub = hub;
  Ref<GameManager> h(hub);

  // The first row, like the rest of the heads-up display under the panels: a panel's dimming
  // covers it, and its own buttons lead out of it.
  HudButton(canvas, "HomeButton", "HudButtonHome", "Home", {70, -50}, {110, 64}, {0.25f, 0.3f, 0.25f, 1}, [h] {
    if (h) h->OnClickHome();
  });

  // A rewarded video for 100 coins.
  Button* reward = HudButton(canvas, "CoinRewardButton", "HudButtonReward", "", {215, -50}, {160, 64},
                             Color::white(), [h] {
                               if (h) h->OnClickCoinReward();
                             });
  UiKit::Picture(reward->transform(), "CoinRewardIcon", kCoinSprite, {-48, 0}, {40, 40});
  UiKit::Label(reward->transform(), "CoinRewardLabel", "+100", {0.5f, 0.5f}, {18, 0}, {100, 56}, 28,
               Color::white());
  // It is paid for by a video: a small badge says so.
  Image* badge = UiKit::Panel(reward->transform(), "CoinRewardBadge", {1, 1}, {-6, -4}, {34, 20},
                              {0.9f, 0.3f, 0.25f, 1});
  badge->raycastTarget = false;
  UiKit::Label(badge->transform(), "CoinRewardBadgeLabel", "AD", {0.5f, 0.5f}, {0, 0}, {34, 20}, 13,
               Color::white());

  // The coming-soon label: above the character, hidden at rest.
  Text* soon = UiKit::Label(canvas, "ComingSoonText", "Coming soon!", {0.5f, 0.5f}, {0, 150}, {320, 70}, 36,
                            Color::white());
  auto* pill = soon->gameObject().AddComponent<Image>();
  pill->sprite = "HudPill";
  pill->raycastTarget = false;
  soon->gameObject().AddComponent<CanvasGroup>()->blocksRaycasts = false;
  soon->gameObject().SetActive(false);
  hub->comingSoonText = &soon->gameObject();

  // The countdown to the next ad break.
  Image* timerPill = UiKit::Panel(canvas, "AdTimer", {0, 1}, {60, -120}, {90, 50}, Color::white());
  timerPill->sprite = "HudPill";
  timerPill->raycastTarget = false;
  UiKit::Label(timerPill->transform(), "AdTimerCaption", "AD IN", {0.5f, 0.5f}, {0, 13}, {90, 20}, 14,
               {1, 1, 1, 0.8f});
  Text* count = UiKit::Label(timerPill->transform(), "AdTimerText", "", {0.5f, 0.5f}, {0, -8}, {90, 30}, 24,
                             Color::white());
  g.adTimer = timerPill->gameObject().AddComponent<AdTimer>();
  g.adTimer->timerText = count;
}

void BuildHubOverlays(GameplayScene& g) {
  Transform& canvas = g.canvas->transform();

  // The ad break: over everything, and it catches every press.
  Image* dim = UiKit::Fill(canvas, "AdBreakPanel")->AddComponent<Image>();
  dim->color = {0, 0, 0, 0.55f};
  Image* card = UiKit::Panel(dim->transform(), "AdBreakCard", {0.5f, 0.5f}, {0, 0}, {400, 220}, Color::white());
  card->sprite = "HudBreakCard";
  UiKit::Label(card->transform(), "AdBreakTitle", "Ad break", {0.5f, 0.5f}, {0, 70}, {360, 60}, 32,
               {0.45f, 0.25f, 0.1f, 1});
  UiKit::Label(card->transform(), "AdBreakMessage", "An ad may follow, then the game goes on.", {0.5f, 0.5f}, {0, -30},
               {360, 76}, 24, {0.45f, 0.25f, 0.1f, 1});
  dim->gameObject().SetActive(false);
  if (g.adTimer) g.adTimer->adBreakPanel = &dim->gameObject();
}

#include "Scripts/MainMenuManager.h"

#include "Scripts/Ads/Ads_Manager.h"
#include "Scripts/Ads/RemoteConfigurationSetting.h"
#include "Scripts/SoundManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/device/Application.h"
#include "engine/tween/Tween.h"

namespace {
constexpr int kGameplayScene = 2;
constexpr float kInterstitialDelay = 1.0f;  // real seconds

// One second of real time after a press, the ad manager's interstitial. The call is bound to
// the persistent ad manager, so it still comes when the press also left the menu.
void AskLater(const Ref<Ads_Manager>& manager, void (Ads_Manager::*show)()) {
  if (!manager) return;  // a menu started on its own has no ad manager: no ads
  Ref<Ads_Manager> m = manager;
  Tweens::DelayedCall(kInterstitialDelay, [m, show] {
    if (m) (m.get()->*show)();
  }, true).SetTarget(&m->gameObject());
}
}  // namespace

void MainMenuManager::Awake() {
  ads_Manager = FindObjectOfType<Ads_Manager>();
  if (ads_Manager) remoteConfigurationSetting = ads_Manager->GetComponent<RemoteConfigurationSetting>();
}

void MainMenuManager::Start() {
  Time::timeScale = 1;
  DisablePanel();
}

void MainMenuManager::ClickSound() {
  if (SoundManager::Instance) SoundManager::Instance->ClickNextSound();
}

void MainMenuManager::OnClickPlayBtn() {
  if (isLoading) return;
  ClickSound();
  StartRoutine(HandlePlayWithLoading());
}

void MainMenuManager::OnPlayClickSound() { ClickSound(); }

void MainMenuManager::OnNextClick() {
  if (activeSequences.empty() || isLoading) return;
  StartRoutine(HandleNextWithLoading());
}

bool MainMenuManager::AnyPanelFlag() const {
  const RemoteConfigurationSetting* r = remoteConfigurationSetting.get();
  return r && (r->interstitialAdOnClick1 || r->interstitialAdOnClick2 || r->interstitialAdOnClick3 ||
               r->interstitialAdOnClick4);
}

void MainMenuManager::LoadGameplay() { SceneManager::LoadScene(kGameplayScene); }

Routine MainMenuManager::HandlePlayWithLoading() {
  isLoading = true;
  if (loading) loading->SetActive(true);
  DisableAllPanels();
  co_await Seconds{loadingDelay};
  if (!activeSequences.empty() || AnyPanelFlag()) InitializePanels();
  // No pair is on (the flags may have changed since the last Play): straight on to the game,
  // rather than leaving the overlay up for good.
  if (activeSequences.empty()) LoadGameplay();
  isLoading = false;
}

void MainMenuManager::InitializePanels() {
  activeSequences.clear();
  currentGroupIndex = 0;
  currentPanelIndex = 0;
  const RemoteConfigurationSetting* r = remoteConfigurationSetting.get();
  const bool flags[4] = {r && r->interstitialAdOnClick1, r && r->interstitialAdOnClick2,
                         r && r->interstitialAdOnClick3, r && r->interstitialAdOnClick4};
  for (size_t k = 0; k < 4; ++k) {
    if (!flags[k]) continue;
    Pair pair;
    for (size_t i = 0; i < 2; ++i)
      if (2 * k + i < allPanels.size()) pair[i] = allPanels[2 * k + i];
    activeSequences.push_back(pair);
  }
  DisableAllPanels();
  if (!activeSequences.empty()) {
    if (loading) loading->SetActive(false);
    Show(0, 0);
  }
}

void MainMenuManager::Show(int group, int panel) {
  if (group < 0 || group >= int(activeSequences.size()) || panel < 0 || panel > 1) return;
  if (const Ref<SceneObject>& p = activeSequences[size_t(group)][size_t(panel)]) p->SetActive(true);
}

Routine MainMenuManager::HandleNextWithLoading() {
  ClickSound();
  isLoading = true;
  if (loading) loading->SetActive(true);
  DisableAllPanels();
  co_await Seconds{loadingDelay};
  if (currentGroupIndex < 0) currentGroupIndex = 0;  // never read a pair before the first
  ++currentPanelIndex;
  if (currentPanelIndex > 1) {
    ++currentGroupIndex;
    currentPanelIndex = 0;
  }
  if (currentGroupIndex < int(activeSequences.size())) {
    Show(currentGroupIndex, currentPanelIndex);
    if (loading) loading->SetActive(false);
  } else {
    LoadGameplay();  // past the last panel; the overlay stays up until the switch
  }
  isLoading = false;
}

void MainMenuManager::OnBackClick() {
  // While a step waits behind the overlay, Back would show a panel the step is about to replace.
  if (isLoading) return;
  if (SoundManager::Instance) SoundManager::Instance->ClickBackSound();
  const size_t pairs = activeSequences.size();
  DisableAllPanels();
  if (pairs == 0) {
    if (main_Menu) main_Menu->SetActive(true);
    return;
  }
  --currentPanelIndex;
  if (currentPanelIndex >= 0) {
    Show(currentGroupIndex, currentPanelIndex);
    return;
  }
  --currentGroupIndex;
  if (currentGroupIndex < 0) {
    // Back from the very first panel: to the main panel, the indices at the start again.
    currentGroupIndex = 0;
    currentPanelIndex = 0;
    DisableAllPanels();
    if (main_Menu) main_Menu->SetActive(true);
    return;
  }
  currentPanelIndex = 1;
  Show(currentGroupIndex, currentPanelIndex);
}

void MainMenuManager::ShowMax_Interstitial() { AskLater(ads_Manager, &Ads_Manager::ShowInterstitial); }

void MainMenuManager::ShowAdmob_Interstitial() { AskLater(ads_Manager, &Ads_Manager::ShowAdmobInterstitial); }

void MainMenuManager::OnClickEixt() {
  if (exitPanel) exitPanel->SetActive(true);
  if (ads_Manager) ads_Manager->ShowInterstitial();
}

void MainMenuManager::DisablePanel() {
  if (exitPanel) exitPanel->SetActive(false);
}

void MainMenuManager::Quit() { Application::Quit(); }

void MainMenuManager::Privacy() {
  ClickSound();
  Application::OpenURL(ads_Manager ? ads_Manager->privacyPolicyLink : std::string());
}

void MainMenuManager::MoreGame() {
  ClickSound();
  Application::OpenURL(remoteConfigurationSetting ? remoteConfigurationSetting->moreGamesLink : std::string());
}

void MainMenuManager::RateUs() {
  ClickSound();
  Application::OpenURL(remoteConfigurationSetting ? remoteConfigurationSetting->rateUsLink : std::string());
}

void MainMenuManager::DisableAllPanels() {
  for (const Ref<SceneObject>& p : allPanels)
    if (p) p->SetActive(false);
}

#include "Scripts/AdTimer.h"

#include <cmath>
#include <string>

#include "Scripts/Ads/Ads_Manager.h"
#include "Scripts/Ads/RemoteConfigurationSetting.h"
#include "Scripts/CoinShopSystemManager.h"
#include "Scripts/ReferenceManager.h"
#include "Scripts/VoiceRecorderManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/device/Application.h"
#include "engine/ui/Text.h"
#include "services/core/TestAd.h"

void AdTimer::Start() {
  mediation = FindObjectOfType<Ads_Manager>();
  remote = FindObjectOfType<RemoteConfigurationSetting>();
  adTime = remote ? remote->ingameadTime : kDefaultInterval;
  if (!UsableInterval(adTime)) {
    // An interval near 0 would start a break every few frames and never let the game go on; one
    // too long to count would overflow the label.
    Log::Warning("In-game ad breaks are off: their interval is " + std::to_string(adTime) +
                 " s, not a number of seconds from " + Fmt::Float(kShortestInterval) + " to " +
                 Fmt::Float(kLongestInterval));
    adBreaksOff = true;
    gameObject().SetActive(false);  // nothing to count down
  }
}

void AdTimer::Update() {
  if (adBreaksOff) return;
  timer += Time::deltaTime;
  if (timer >= adTime && !isBreakOpen && (stopTimer || !BreakMustWait())) ShowPanels();
  // After the expiry step, so that a break shows the full interval from its first frame.
  if (timerText) {
    const float left = std::max(0.f, adTime - timer);
    timerText->text = std::to_string(int(std::floor(left + 0.99f)));
  }
}

bool AdTimer::BreakMustWait() const {
  // A full-screen ad covers the game (and takes its focus) while it is up.
  if (services::TestAd::IsShowing() || !Application::isFocused()) return true;
  ReferenceManager* r = ReferenceManager::instance.get();
  if (!r) return false;
  // The shop's panels, the shuffle and the recorder panel.
  if (r->coinShopSystemManager && r->coinShopSystemManager->PurchaseUnderWay()) return true;
  return r->voiceRecorderManager && r->voiceRecorderManager->recording();
}

void AdTimer::ShowPanels() {
  timer = 0;
  if (stopTimer || adBreaksOff || isBreakOpen) return;
  if (Application::internetReachability() == NetworkReachability::NotReachable) return;
  Time::timeScale = 0;
  isBreakOpen = true;
  if (adBreakPanel) adBreakPanel->SetActive(true);
  autoClose = StartRoutine(AutoCloseAdBreakPanel());
}

Routine AdTimer::AutoCloseAdBreakPanel() {
  co_await RealSeconds{kBreakSeconds};
  CloseAdBreakPanel();
}

void AdTimer::CloseAdBreakPanel() {
  if (!isBreakOpen) return;  // a break closes once, whether by its button or by the clock
  isBreakOpen = false;
  StopRoutine(autoClose);
  Time::timeScale = 1;
  if (adBreakPanel) adBreakPanel->SetActive(false);
  ShowAd();
}

void AdTimer::ResetTimer() { timer = 0; }

void AdTimer::ShowAd() {
  if (mediation) mediation->ShowInterstitial();
}

void AdTimer::OnDisable() {
  // The auto-close ends with this object: a break must not leave the game paused behind it.
  if (!isBreakOpen) return;
  isBreakOpen = false;
  Time::timeScale = 1;
  if (adBreakPanel) adBreakPanel->SetActive(false);
}

// The ad manager: the mediation network's interstitial and rewarded video, their loads, retries and rewards.
#include "Scripts/Ads/Ads_Manager.h"

#include <algorithm>
#include <cmath>

#include "Scripts/Ads/RemoteConfigurationSetting.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace {
// 2, 4, 8, 16, 32, then 64 s for every later consecutive failure.
double RetryDelay(int32_t attempt) { return std::pow(2.0, std::min(6, attempt)); }
// A load the SDK has not answered after this long (real time) has failed.
constexpr double kMediationLoadTimeout = 30;
}  // namespace

// Records a request just before it goes to the SDK. out means an answer is awaited, last numbers
// the request, heard says the handlers are attached, and givenUp counts timed-out requests whose
// SDK answers may still come.
void Ads_Manager::LoadSent(MediationLoad& load, const std::string& adUnit, LoadFailedHandler failed) {
  load.out = true;
  ++load.last;
  // Before the handlers are attached no answer reaches the manager, and none is waited for.
  if (load.heard) StartRoutine(LoadTimeout(load, load.last, adUnit, failed));
}

// adUnit is taken by value because the routine outlives the call that started it; load must be a
// field that lives as long as the manager.
Routine Ads_Manager::LoadTimeout(MediationLoad& load, uint64_t request, std::string adUnit, LoadFailedHandler failed) {
  co_await RealSeconds{float(kMediationLoadTimeout)};
  // Leaves if the request was answered or a newer one has gone out. If request 1 fails at 5 s and
  // request 2 goes out at 7 s, the first routine wakes at 30 s, sees last at 2 and does nothing.
  if (!load.out || load.last != request) co_return;
  // The format's own failure path takes it as its answer; the SDK's, if it ever comes, is dropped.
  (this->*failed)(adUnit, mediation::ErrorInfo{mediation::ErrorCode::NetworkTimeout, "no answer in time"});
  // The SDK still owes one answer for this request; TakeAnswer uses the count to drop it.
  ++load.givenUp;
}

// The count rises even when a retry is already waiting, but the waiting one keeps its time. A
// seventh failure in a row still waits 64 s, since the exponent stops at 6.
void Ads_Manager::Retry(int32_t& attempt, const char* load) {
  ++attempt;
  if (!IsInvoking(load)) Invoke(load, float(RetryDelay(attempt)));  // one retry chain at a time
}

// load must be the same string that was given to Retry, or the waiting call is not cancelled.
void Ads_Manager::EndRetries(int32_t& attempt, const char* load) {
  attempt = 0;
  CancelInvoke(load);  // the chain ends with a successful load
}

// Tells the load handlers whether to act on an answer. After a timeout out is false and givenUp is
// 1: an answer that comes before the retry is dropped and the count returns to 0. If the retry is
// already out, the first answer is taken for it, and the surplus one that follows is dropped.
bool Ads_Manager::TakeAnswer(MediationLoad& load) {
  if (!load.out && load.givenUp > 0) {
    --load.givenUp;
    return false;
  }
  load.out = false;
  return true;
}

void Ads_Manager::InitializeInterstitialAds() {
  Log::Info("Initial Inters AppLovin");
  auto& e = mediation::Callbacks::Interstitial;
  Attach(e.OnAdLoadedEvent, &Ads_Manager::OnInterstitialLoadedEvent);
  Attach(e.OnAdLoadFailedEvent, &Ads_Manager::OnInterstitialFailedEvent);
  Attach(e.OnAdDisplayFailedEvent, &Ads_Manager::InterstitialFailedToDisplayEvent);
  Attach(e.OnAdHiddenEvent, &Ads_Manager::OnInterstitialDismissedEvent);
  Attach(e.OnAdRevenuePaidEvent, &Ads_Manager::OnAdRevenuePaidEvent);
  Attach(e.OnAdClickedEvent, &Ads_Manager::OnInterstitialAdClickedEvent);
  // A request sent before this point would have left out set with no timeout running, and
  // LoadInterstitial would then refuse to send another.
  interstitialLoad.out = false;  // answers to earlier requests reached no handler
  // Must be set before the load below, because LoadSent starts a timeout only when it is true.
  interstitialLoad.heard = true;
  LoadInterstitial();
}

void Ads_Manager::LoadInterstitial() {
  // Offline or switched off, the method returns without marking a request or scheduling a retry,
  // so a later call has to start the loading again.
  if (!OnlineAndOn(&RemoteConfigurationSetting::interstitialad)) return;
  if (interstitialLoad.out) return;  // its answer is still to come: one request, one retry chain
  Log::Info("Load Inters AppLovin");
  // Marked before the SDK is called, so that an answer raised during the call itself is matched to
  // this request and does not leave out set afterwards.
  LoadSent(interstitialLoad, LovinInterstitial, &Ads_Manager::OnInterstitialFailedEvent);
  mediation::Sdk::LoadInterstitial(LovinInterstitial);
}

// An ad that is not ready is only requested, not shown later by itself; the caller has to ask
// again.
void Ads_Manager::ShowInterstitial() {
  if (!OnlineAndOn(&RemoteConfigurationSetting::interstitialad)) return;
  Log::Info("Inters AppLovin Show Call");
  if (mediation::Sdk::IsInterstitialReady(LovinInterstitial)) {
    OppenApp_Not_Shown = true;
    Log::Info("Inters AppLovin Will Display");
    mediation::Sdk::ShowInterstitial(LovinInterstitial);
  } else {
    Log::Info("Inters AppLovin Not Loaded");
    LoadInterstitial();
  }
}

void Ads_Manager::InitializeRewardedAds() {
  Log::Info("Initial Reward AppLovin");
  auto& e = mediation::Callbacks::Rewarded;
  Attach(e.OnAdLoadedEvent, &Ads_Manager::OnRewardedAdLoadedEvent);
  Attach(e.OnAdLoadFailedEvent, &Ads_Manager::OnRewardedAdFailedEvent);
  Attach(e.OnAdDisplayFailedEvent, &Ads_Manager::OnRewardedAdFailedToDisplayEvent);
  Attach(e.OnAdClickedEvent, &Ads_Manager::OnRewardedAdClickedEvent);
  Attach(e.OnAdHiddenEvent, &Ads_Manager::OnRewardedAdDismissedEvent);
  Attach(e.OnAdReceivedRewardEvent, &Ads_Manager::OnRewardedAdReceivedRewardEvent);
  Attach(e.OnAdRevenuePaidEvent, &Ads_Manager::OnAdRevenuePaidEvent);
  rewardedLoad.out = false;
  rewardedLoad.heard = true;
  LoadRewardedVideo();
}

void Ads_Manager::LoadRewardedVideo() {
  // Unlike the interstitial, this asks only for a connection and no remote switch.
  if (!Online()) return;
  if (rewardedLoad.out) return;
  Log::Info("Load Reward AppLovin");
  LoadSent(rewardedLoad, LovinRewarded, &Ads_Manager::OnRewardedAdFailedEvent);
  mediation::Sdk::LoadRewardedAd(LovinRewarded);
}

// _delegate is kept only when an ad is ready to show. Otherwise it is dropped and a load starts,
// so the caller must pass it again with the next request.
void Ads_Manager::ShowRewardedVideo(RewardUserDelegate _delegate) {
  if (!Online()) return;
  Log::Info("Reward AppLovin Show Call");
  if (mediation::Sdk::IsRewardedAdReady(LovinRewarded)) {
    OppenApp_Not_Shown = true;
    Log::Info("Reward AppLovin Will Display");
    // Stored before the show so that the reward event finds it; it replaces a delegate left by an
    // earlier ad.
    NotifyReward = std::move(_delegate);
    mediation::Sdk::ShowRewardedAd(LovinRewarded);
  } else {
    Log::Info("Reward AppLovin Not Loaded");
    LoadRewardedVideo();
  }
}

void Ads_Manager::OnInterstitialLoadedEvent(const std::string&, const mediation::AdInfo&) {
  if (!TakeAnswer(interstitialLoad)) return;
  Log::Info("Interstitial loaded");
  EndRetries(interstitialRetryAttempt, "LoadInterstitial");
}

// Reached from the SDK and also from LoadTimeout. In the timeout's case out is still set, so
// TakeAnswer accepts it and the usual retry follows.
void Ads_Manager::OnInterstitialFailedEvent(const std::string&, const mediation::ErrorInfo& errorInfo) {
  if (!TakeAnswer(interstitialLoad)) return;
  Log::Info("Interstitial failed to load with error code: " + mediation::ErrorCodeName(errorInfo.Code));
  Retry(interstitialRetryAttempt, "LoadInterstitial");
}

// A display failure is no answer to a load, so it bypasses TakeAnswer and the retry count and asks
// for a fresh ad at once.
void Ads_Manager::InterstitialFailedToDisplayEvent(const std::string&, const mediation::ErrorInfo& errorInfo,
                                                   const mediation::AdInfo&) {
  Log::Info("Interstitial failed to display with error code: " + mediation::ErrorCodeName(errorInfo.Code));
  LoadInterstitial();
}

void Ads_Manager::OnInterstitialDismissedEvent(const std::string&, const mediation::AdInfo&) {
  Log::Info("Interstitial dismissed");
  // Game time and sound are put back to running whatever they were before the ad, so a pause set
  // by the game does not survive it.
  Time::timeScale = 1;
  AudioListener::pause = false;
  LoadInterstitial();
  // Keeps OnApplicationFocus from adding its own app-open ad, since this handler decides below
  // whether one is shown or only loaded.
  OppenApp_Not_Shown = true;
  if (Remote(&RemoteConfigurationSetting::interclosead)) {
    ShowAdmobAppOpenAd();
    ShowAdmobAppOpenAd2();
  } else {
    LoadAdmobAppOpenAd();
    LoadAdmobAppOpenAd2();
  }
}

void Ads_Manager::OnInterstitialAdClickedEvent(const std::string&, const mediation::AdInfo&) {
  Log::Info("Interstitial Ad is Clicked");
  OppenApp_Not_Shown = true;
}

void Ads_Manager::OnRewardedAdLoadedEvent(const std::string&, const mediation::AdInfo&) {
  if (!TakeAnswer(rewardedLoad)) return;
  Log::Info("Rewarded ad loaded");
  EndRetries(rewardedRetryAttempt, "LoadRewardedVideo");
}

void Ads_Manager::OnRewardedAdFailedEvent(const std::string&, const mediation::ErrorInfo& errorInfo) {
  if (!TakeAnswer(rewardedLoad)) return;
  Log::Info("Rewarded ad failed to load with error code: " + mediation::ErrorCodeName(errorInfo.Code));
  // Sound is switched on again here as well, so a failed load cannot leave the game silent.
  AudioListener::pause = false;
  Retry(rewardedRetryAttempt, "LoadRewardedVideo");
}

void Ads_Manager::OnRewardedAdFailedToDisplayEvent(const std::string&, const mediation::ErrorInfo& errorInfo,
                                                   const mediation::AdInfo&) {
  Log::Info("Rewarded ad failed to display with error code: " + mediation::ErrorCodeName(errorInfo.Code));
  LoadRewardedVideo();
}

void Ads_Manager::OnRewardedAdClickedEvent(const std::string&, const mediation::AdInfo&) {
  Log::Info("Rewarded ad clicked");
  OppenApp_Not_Shown = true;
  AudioListener::pause = false;
}

// NotifyReward is left alone, so a reward event that arrives after the dismissal still pays.
void Ads_Manager::OnRewardedAdDismissedEvent(const std::string&, const mediation::AdInfo&) {
  Log::Info("Rewarded ad dismissed");
  OppenApp_Not_Shown = true;
  AudioListener::pause = false;
  LoadRewardedVideo();
}

void Ads_Manager::OnRewardedAdReceivedRewardEvent(const std::string&, const mediation::Reward&,
                                                  const mediation::AdInfo&) {
  Log::Info("Rewarded ad received reward");
  Time::timeScale = 1;
  // Each reward pays once, and only to a receiver that is still there.
  RewardUserDelegate reward = std::move(NotifyReward);
  // Emptied before the reward runs: a repeated event finds nothing to pay, and a callback that
  // asks for another video can store a new delegate without it being wiped afterwards.
  NotifyReward = {};
  if (!reward)
    Log::Info("Rewarded ad reward not paid: no reward is waiting for it");
  else if (!reward.ReceiverAlive())
    Log::Info("Rewarded ad reward not paid: the screen that asked for it is gone");
  else
    reward.reward();
  AudioListener::pause = false;
}

#pragma once
// The game's one ad manager, on the persistent "AdsManager" object beside
// RemoteConfigurationSetting. It serves the mediation network (banners, medium rectangle,
// interstitial, rewarded video, app-open) and the second network, AdMob (banner, interstitial,
// two app-open slots), and alone decides whether a format may and can be shown. No operation
// reports a result: a call whose gates are closed does nothing.
//
// The operations are grouped by section in this header; each section has a file of its own:
//   Ads_Manager.cpp                      start-up, the mediation start-up, the gates, consent
//   Ads_Manager_MediationBanners.cpp     mediation banners and medium rectangle
//   Ads_Manager_MediationFullScreen.cpp  mediation interstitial and rewarded video
//   Ads_Manager_AppOpenOnFocus.cpp       mediation app-open ad and the focus rule
//   Ads_Manager_Revenue.cpp              revenue reporting
//   Ads_Manager_AdmobStartup.cpp         the second network's start-up
//   Ads_Manager_AdmobBanner.cpp          its banner
//   Ads_Manager_AdmobInterstitial.cpp    its interstitial
//   Ads_Manager_AdmobAppOpenSlots.cpp    its two app-open slots
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/device/Clock.h"
#include "engine/core/MainThread.h"
#include "services/admob/AdmobTypes.h"
#include "services/admob/MobileAds.h"
#include "services/mediation/Mediation.h"

class RemoteConfigurationSetting;

// The second network's identifiers, set in the scene.
struct AdmobId {
  std::string ADMOB_APP_ID;  // not read: the application id reaches the SDK by its own configuration
  std::string ADMOB_BANNER_AD_ID;
  std::string ADMOB_INTERTITIAL_AD_ID;
  std::string ADMOB_AppOpen_AD_ID;  // both app-open slots
};

enum class AdLoadingStatus { NotLoaded = 0, Loading = 1, Loaded = 2, NoInventory = 3 };
enum class AdType { NoAds = 0, Ads = 1 };
enum class BannerSize { Small = 0, Smart = 1, LeaderBoard = 2, Adaptive = 3 };
enum class BannerPos { Top = 0, TopLeft = 1, TopRight = 2, Bottom = 3, BottomLeft = 4, BottomRight = 5 };

// The reward of a rewarded video: called at most once, and only while `receiver` lives.
struct RewardUserDelegate {
  RewardUserDelegate() = default;
  // `owner` is the receiver; a reward that arrives once it is destroyed is not paid.
  RewardUserDelegate(Object* owner, std::function<void()> fn)
      : receiver(owner), hasReceiver(owner != nullptr), reward(std::move(fn)) {}
  Ref<Object> receiver;
  bool hasReceiver = false;
  std::function<void()> reward;
  explicit operator bool() const { return bool(reward); }
  bool ReceiverAlive() const { return !hasReceiver || bool(receiver); }
};

class Ads_Manager : public Behaviour {
 public:

  // The reward callback a caller hands to ShowRewardedVideo.
  using RewardUserDelegate = ::RewardUserDelegate;

  Ads_Manager();
  // The statics below back at their first values: the world was emptied (Engine::Reset).
  static void ResetRun();

  // ---- Fields: what the scene sets (ad units, positions, identifiers) and each format's state ----
  Ref<RemoteConfigurationSetting> remoteSetting;
  static inline Ref<Ads_Manager> instance;
  std::string privacyPolicyLink;  // written by the remote configuration after its fetch
  bool isShowBanner = false;
  bool isDoubleBannerBanner = false;
  static inline bool OppenApp_Not_Shown = false;
  static inline RewardUserDelegate NotifyReward;
  static inline UtcStamp TimeForAppOpenAds;  // UTC; empty: never, so the first gate passes
  static inline bool firstOpen = true;
  static inline bool firstOpen2 = true;
  std::shared_ptr<admob::AppOpenAd> appOpenAd2;
  const std::chrono::hours APPOPEN_TIMEOUT2{4};
  LocalStamp appOpenExpireTime2;  // local wall time; empty: no ad loaded yet
  std::string MaxSdkKey;
  std::string LovinBanner;
  std::string LovinBanner2;
  std::string LovinMRec;
  std::string LovinInterstitial;
  std::string LovinRewarded;
  std::string LovinAppOpen;
  mediation::BannerPosition _BannerPosition = mediation::BannerPosition::TopCenter;
  mediation::BannerPosition _BannerPosition2 = mediation::BannerPosition::TopCenter;
  bool isBannerShowing = false;
  bool isBanner2Showing = false;
  bool isMRecShowing = false;
  int32_t interstitialRetryAttempt = 0;
  int32_t rewardedRetryAttempt = 0;
  bool isAdmobBanner = false;
  bool isAdmobAppOpen = false;  // the remote "isadmobappopen" is copied here after the fetch
  static inline AdType adsStatus = AdType::NoAds;
  static inline AdLoadingStatus smallBannerStatus = AdLoadingStatus::NotLoaded;
  static inline AdLoadingStatus iAdStatus = AdLoadingStatus::NotLoaded;
  admob::AdPosition AdmobBannerPos = admob::AdPosition::Top;
  BannerPos _AdmobBannerPos = BannerPos::Top;
  BannerSize _AdmobBannerSize = BannerSize::Small;
  std::optional<admob::AdSize> bannerSize;
  AdmobId ADMOB_ID;
  bool isAdmobInitialized = false;
  bool isAdmobBannerInitialized = false;
  std::shared_ptr<admob::BannerView> banner;
  static inline bool isSmallBannerLoaded = false;
  std::shared_ptr<admob::InterstitialAd> interstitialAd;
  std::shared_ptr<admob::AppOpenAd> appOpenAd;
  const std::chrono::hours APPOPEN_TIMEOUT{4};
  LocalStamp appOpenExpireTime;

  // ---- Lifecycle and mediation start-up ----
  void Awake() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;
  void InitializeMaxlovin();
  void LoadAllAds();
  void DestroyBannerAd();
  void SetBannerPos(BannerPos Pos);
  // The game's consent panel was answered: its consent reaches the mediation SDK unless the
  // consent form has answered (PlayerConsent::Given); a false answer takes nothing back.
  void SetUserConsent(bool consent);
  // The consent form has an answer (the player's, or none after an error or a
  // wait too long): both networks hear it, and the second network, which waited, starts.
  void ConsentFlowEnded(bool consent);

  // ---- Mediation banners and medium rectangle ----
  void InitializeSmallBanner();
  void InitializeSmallBanner2();
  void InitializeMediumBanner();
  void LoadSmallBanner();
  void LoadSmallBanner2();
  void LoadMediumBanner();
  void ShowSmallBanner();
  void ShowSmallBanner2();
  void ShowMediumBanner();
  void HideSmallBanner();
  void HideSmallBanner2();
  void HideMediumBanner();
  void ResetBannerPos(mediation::BannerPosition pos);
  void ResetBanner2Pos(mediation::BannerPosition pos);
  void ResetMediumBannerPos(mediation::AdViewPosition pos);

  // ---- Mediation interstitial and rewarded video ----
  void LoadInterstitial();
  void ShowInterstitial();
  void LoadRewardedVideo();
  void ShowRewardedVideo(RewardUserDelegate _delegate);

  // ---- App-open ads and the focus rule ----
  void LoadAppOpen();
  void ShowAppOpen();
  void OnApplicationFocus(bool focus) override;
  bool isDealayCompleteForAppOpenAds();
  void setTime1ForAds();

  // ---- AdMob banner ----
  void LoadAdmobSmallBanner();
  void LoadAdmobBannerAd(const std::string& ID);
  void ShowAdmobSmallBanner(BannerPos position);
  void ShowAdmobSmallBanner();
  void HideAdmobSmallBanner();
  bool IsBannerAdAvailable() const;
  bool IsAdmobSmallBannerReady() const;

  // ---- AdMob interstitial ----
  void ShowAdmobInterstitial();
  void LoadAdmobInterstitial();
  bool IsInterstitialAdAvailable() const;
  bool IsInterstitialAdReady() const;
  void LoadInterAd(const std::string& ID);
  void DestroyInterstitialAd();

  // ---- AdMob app-open slots ----
  void ShowAdmobAppOpenAd();
  void ShowAdmobAppOpenAd2();
  void LoadAdmobAppOpenAd();
  void LoadAdmobAppOpenAd2();
  bool IsAppOpenAdAvailable() const;
  bool IsAppOpenAdAvailable2() const;
  void LoadAdmobOpenAd(const std::string& ID);
  void LoadAdmobOpenAd2(const std::string& ID);
  void DestroyAppOpenAd();
  void DestroyAppOpenAd2();

 private:
  // ---- Lifecycle and mediation start-up ----
  void OnSdkInitialized(const mediation::SdkConfiguration& configuration);
  bool Online() const;
  // The remote switch, or off while there is no remote configuration holder.
  bool Remote(bool RemoteConfigurationSetting::*flag) const;
  // The remote switch of all ads and the format's own (none given: all ads' alone) are on.
  bool SwitchedOn(bool RemoteConfigurationSetting::*format = nullptr) const;
  // ... and the device is online: the gate of the formats' loads and shows.
  bool OnlineAndOn(bool RemoteConfigurationSetting::*format = nullptr) const;
  // Attaches a handler (a member, or a callable taking the manager first) to an SDK event;
  // handlers run only while the manager lives and are removed when it goes.
  template <class E, class H>
  void Attach(E& event, H handler) {
    auto token = event.Add(this, [this, handler](auto&&... args) {
      MainThreadOnly();
      std::invoke(handler, *this, args...);
    });
    detach_.push_back([&event, token] { event.Remove(token); });
  }
  void ForgetHandlers();
  std::vector<std::function<void()>> detach_;

  // ---- Mediation banners and medium rectangle ----
  struct MediationView;
  static const MediationView& View(int n);  // 0: the banner, 1: the second banner, 2: the medium rectangle
  void AttachViewHandlers(const MediationView& view);
  void OnViewLoaded(const MediationView& view, const std::string& adUnitId);
  void OnViewFailed(const MediationView& view, const std::string& adUnitId, const mediation::ErrorInfo& errorInfo);
  void OnViewClicked(const MediationView& view, const std::string& adUnitId);
  // Asked to show before the player answered the consent panel or the consent form: shown once
  // the answer has come, unless hidden meanwhile.
  bool bannerHeld = false;
  bool banner2Held = false;
  bool mrecHeld = false;
  // Marks a view as held while the answer is still to come; true then.
  bool HeldForConsent(bool& held) const;
  // Each format's handlers are attached once, however often it is set up.
  bool bannerHandlersAttached = false;
  bool banner2HandlersAttached = false;
  bool mrecHandlersAttached = false;

  // ---- Mediation interstitial and rewarded video ----
  void InitializeInterstitialAds();
  void InitializeRewardedAds();
  void OnInterstitialLoadedEvent(const std::string& adUnitId, const mediation::AdInfo& adInfo);
  void OnInterstitialFailedEvent(const std::string& adUnitId, const mediation::ErrorInfo& errorInfo);
  void InterstitialFailedToDisplayEvent(const std::string& adUnitId, const mediation::ErrorInfo& errorInfo,
                                        const mediation::AdInfo& adInfo);
  void OnInterstitialDismissedEvent(const std::string& adUnitId, const mediation::AdInfo& adInfo);
  void OnInterstitialAdClickedEvent(const std::string& adUnitId, const mediation::AdInfo& adInfo);
  void OnRewardedAdLoadedEvent(const std::string& adUnitId, const mediation::AdInfo& adInfo);
  void OnRewardedAdFailedEvent(const std::string& adUnitId, const mediation::ErrorInfo& errorInfo);
  void OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, const mediation::ErrorInfo& errorInfo,
                                        const mediation::AdInfo& adInfo);
  void OnRewardedAdClickedEvent(const std::string& adUnitId, const mediation::AdInfo& adInfo);
  void OnRewardedAdDismissedEvent(const std::string& adUnitId, const mediation::AdInfo& adInfo);
  void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const mediation::Reward& reward,
                                       const mediation::AdInfo& adInfo);
  // One format's load requests: at most one is out at a time. One the SDK has not answered
  // within kMediationLoadTimeout counts as failed, and its answer, should it still come, is
  // dropped.
  struct MediationLoad {
    bool out = false;   // a request is out and has not been answered yet
    uint64_t last = 0;  // the latest request
    int givenUp = 0;    // requests given up on whose answer may still come
    bool heard = false; // the format's handlers are attached: an answer reaches the manager
  };
  using LoadFailedHandler = void (Ads_Manager::*)(const std::string&, const mediation::ErrorInfo&);
  // Marks a request as out and gives it up on the format's failure path if it stays unanswered.
  void LoadSent(MediationLoad& load, const std::string& adUnit, LoadFailedHandler failed);
  Routine LoadTimeout(MediationLoad& load, uint64_t request, std::string adUnit, LoadFailedHandler failed);
  // An answer the format's handlers act on; false for the answer of a request given up on.
  static bool TakeAnswer(MediationLoad& load);
  // A failed load asks again through the method `load` after 2, 4, 8... s (attempt counts the
  // failures in a row); a load that succeeds ends the chain.
  void Retry(int32_t& attempt, const char* load);
  void EndRetries(int32_t& attempt, const char* load);
  MediationLoad interstitialLoad;
  MediationLoad rewardedLoad;

  // ---- App-open ads and the focus rule ----
  void InitializeAppOppen();
  void OnAppOpenLoadedEvent(const std::string& adUnitId, const mediation::AdInfo& adInfo);
  void OnAppOpenDismissedEvent(const std::string& adUnitId, const mediation::AdInfo& adInfo);
  void OnAppOpenClickedEvent(const std::string& adUnitId, const mediation::AdInfo& adInfo);
  void OnAppOpenDisplayFailedEvent(const std::string& adUnitId, const mediation::ErrorInfo& errorInfo,
                                   const mediation::AdInfo& adInfo);
  // An app-open ad of either network is on screen (from its show until it closes or fails):
  // one full-screen ad at a time, and the return of focus from it shows no other.
  bool appOpenShowing = false;
  // The run's first app-open ad was shown: the first open shows one ad, not one per slot.
  bool firstOpenAdShown = false;
  bool focusLostToOwnAd = false;
  bool AppOpenMayShow() const;
  void AppOpenEnded();

  // ---- Revenue reporting ----
  void OnAdRevenuePaidEvent(const std::string& adUnitId, const mediation::AdInfo& impressionData);

  // ---- AdMob start-up ----
  void InitializeAdmob();
  void MediationAdapterConsent(const std::string& AdapterClassname);
  void OnAdmobInitialized(const admob::InitializationStatus& initStatus);
  admob::AdRequest CreateAdRequest() const;
  // The manager and its handlers belong to the main thread: a debug build stops at a use from
  // any other (a handler of the second network that forgot its hand-off).
  static void MainThreadOnly() { MainThread::Expect("The ad manager"); }
  // The second network calls back on its own thread: a handler made here hands its call to the
  // main thread, where `f(manager, args...)` runs while the manager lives.
  template <class F>
  auto OnMainThread(F f) {
    Ref<Ads_Manager> self(this);
    return [self, f](const auto&... args) {
      MainThread::Post([self, f, args...] {
        if (self) f(*self.get(), args...);
      });
    };
  }
  bool admobStartRequested = false;  // start-up is asked for once a run

  // ---- AdMob banner ----
  void ShowLoadedAdmobBanner();
  Routine AdmobBannerTimeout(uint64_t load);
  bool admobBannerWanted = false;  // the banner is to be on screen once its ad has loaded
  uint64_t admobBannerLoad = 0;    // the latest request

  // ---- AdMob interstitial ----
  void OnAdmobInterstitialLoaded(uint64_t load, std::shared_ptr<admob::InterstitialAd> ad,
                                 const admob::LoadAdError* error);
  Routine AdmobInterstitialTimeout(uint64_t load);
  uint64_t admobInterstitialLoad = 0;  // the latest request; older answers are dropped

  // ---- AdMob app-open slots ----
  struct AppOpenSlot;
  static const AppOpenSlot& Slot(int n);  // 1 or 2
  bool SlotSwitchedOn(const AppOpenSlot& slot) const;
  bool SlotAvailable(const AppOpenSlot& slot) const;
  void ShowSlot(const AppOpenSlot& slot);
  void LoadSlot(const AppOpenSlot& slot);
  void LoadSlotAd(const AppOpenSlot& slot, const std::string& ID);
  void DestroySlot(const AppOpenSlot& slot);
  void OnSlotLoaded(const AppOpenSlot& slot, std::shared_ptr<admob::AppOpenAd> ad, const admob::LoadAdError* error);
  std::shared_ptr<admob::AppOpenAd> onScreenAppOpen;  // the second network's app-open ad being shown

  // ---- Consent (PlayerConsent holds the player's answers) ----
  // True while the consent form has no answer yet; the second network's start-up then waits.
  bool WaitForConsentForm();
  // The player has answered: the banners held for it show.
  void ShowBannersHeldForConsent();
  bool admobWaitsForConsent = false;
};

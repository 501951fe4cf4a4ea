#pragma once
// The game's remote switches, links and timings: fetched once per run after the online services
// have started, and held in public fields named as the remote keys. Until the fetch completes
// each field keeps what the scene gave it (else false, no text, 0). Sits on the persistent
// "AdsManager" object next to Ads_Manager, which it feeds (privacy link, app-open network) and
// starts (LoadAllAds) when ads are switched on.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace online {
struct ConfigResponse;
}

class RemoteConfigurationSetting : public Behaviour {
 public:
  // Sent with the fetch request; the game sends no attributes.
  struct UserAttributes {};
  struct AppAttributes {};

  // The component, once its start routine has begun. Nothing reads it.
  static const Ref<RemoteConfigurationSetting>& instance() { return instance_; }

  // Filled from the remote keys of the same names.
  bool adInitializattion = false;  // master switch of the ad formats
  bool bannerad = false;
  bool adaptiveBanner = false;
  bool bannerad2 = false;
  bool mediumad = false;
  bool interstitialad = false;
  bool isadmobintersital = false;
  bool appopenad = false;
  bool doubleAppopen = false;
  bool isadmobappopen = false;
  bool interclosead = false;
  std::string privacyPolicyLink;  // "" is no text
  std::string moreGamesLink;
  std::string rateUsLink;
  float ingameadTime = 0.0f;  // seconds between in-game ad breaks
  bool interstitialAdOnClick1 = false;
  bool interstitialAdOnClick2 = false;
  bool interstitialAdOnClick3 = false;
  bool interstitialAdOnClick4 = false;

  // Starts the online services, then asks for the configuration (whether or not they started).
  void Start() override;

 private:
  static inline Ref<RemoteConfigurationSetting> instance_;

  Routine StartAsync();
  // Ends once the online services have started or failed; a failure is logged, never passed on.
  Routine InitializeOstraServices();
  // Copies the fetched (or cached, or default) values into the fields and the ad manager.
  void OnRemoteConfigFetched(const online::ConfigResponse& configResponse);
};

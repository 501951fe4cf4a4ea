/*
 * Starts the online services, fetches the remote configuration and copies it into the component's
 * fields and the ad manager. The start routine waits for the services, subscribes to the fetch and
 * only then requests it, so the result arrives in OnRemoteConfigFetched. Links and the ad break
 * interval are checked on the way in and fall back to empty text or 0; the switches are taken as
 * they come. LoadAllAds is called after the fields are filled, since the ads depend on them.
 */
#include "Scripts/Ads/RemoteConfigurationSetting.h"

#include <cmath>

#include "Scripts/AdTimer.h"
#include "Scripts/Ads/Ads_Manager.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/device/Application.h"
#include "services/core/Text.h"
#include "services/online/OnlineServices.h"
#include "services/online/RemoteConfig.h"

namespace {

// A link the menus open in the browser: empty, or a web address the device would open.
bool IsWebLink(const std::string& s) { return s.empty() || Application::IsWebLink(s); }

// A missing key yields the default "", which IsWebLink accepts, so it passes without a warning.
// Text the device would not open is logged and replaced by "".
std::string ReadLink(const online::RuntimeConfig& config, const char* key) {
  std::string link = config.GetString(key, "");
  if (IsWebLink(link)) return link;
  Log::Warning(std::string("Remote value '") + key + "' is not a web link (\"" + Application::ShownLink(link) +
               "\"); using the empty text.");
  return "";
}

// Seconds between in-game ad breaks: 0 (no breaks), or an interval the ad break can hold.
float ReadInterval(const online::RuntimeConfig& config, const char* key) {
  const float fallback = 0.0f;
  const float seconds = config.GetFloat(key, fallback);
  // 0 is let through without asking UsableInterval, because it means no breaks. NaN equals
  // nothing, not even the fallback, so it does go to that check.
  if (seconds == fallback || AdTimer::UsableInterval(seconds)) return seconds;
  Log::Warning(std::string("Remote value '") + key + "' is out of range (" + Fmt::Float(seconds) + "); using " +
               Fmt::Float(fallback) + ".");
  return fallback;
}

}  // namespace

void RemoteConfigurationSetting::Start() { StartRoutine(StartAsync()); }

Routine RemoteConfigurationSetting::StartAsync() {
  instance_ = this;
  co_await StartRoutine(InitializeOstraServices());
  auto& service = online::RemoteConfigService::Instance();
  // Subscribed before the request is made, so that even a fetch completing at once finds its
  // handler.
  service.FetchCompleted.Add(this, [this](const online::ConfigResponse& r) { OnRemoteConfigFetched(r); });
  service.FetchConfigs(UserAttributes{}, AppAttributes{});
}

Routine RemoteConfigurationSetting::InitializeOstraServices() {
  const online::InitResult r = co_await online::OnlineServices::InitializeAsync();
  if (r.ok) Log::Info("Ostra Services initialized successfully.");
  else Log::Error("Failed to initialize Ostra Services: " + services::StripControl(r.error));
}

void RemoteConfigurationSetting::OnRemoteConfigFetched(const online::ConfigResponse& configResponse) {
  switch (configResponse.requestOrigin) {
    case online::ConfigOrigin::Remote: Log::Info("Using remote configuration values."); break;
    case online::ConfigOrigin::Cached: Log::Info("Using cached configuration values."); break;
    case online::ConfigOrigin::Default: Log::Info("Using default configuration values."); break;
  }
  const online::RuntimeConfig& config = online::RemoteConfigService::Instance().appConfig();
  // The second argument applies when the configuration lacks the key. A switch with no remote
  // value therefore turns on here although its field started as false; adaptiveBanner is the
  // exception and stays off.
  adInitializattion = config.GetBool("adInitializattion", true);
  bannerad = config.GetBool("bannerad", true);
  adaptiveBanner = config.GetBool("adaptiveBanner", false);
  bannerad2 = config.GetBool("bannerad2", true);
  mediumad = config.GetBool("mediumad", true);
  interstitialad = config.GetBool("interstitialad", true);
  isadmobintersital = config.GetBool("isadmobintersital", true);
  appopenad = config.GetBool("appopenad", true);
  doubleAppopen = config.GetBool("doubleAppopen", true);
  isadmobappopen = config.GetBool("isadmobappopen", true);
  interclosead = config.GetBool("interclosead", true);
  privacyPolicyLink = ReadLink(config, "privacyPolicyLink");
  moreGamesLink = ReadLink(config, "moreGamesLink");
  rateUsLink = ReadLink(config, "rateUsLink");
  ingameadTime = ReadInterval(config, "ingameadTime");
  interstitialAdOnClick1 = config.GetBool("interstitialAdOnClick1", true);
  interstitialAdOnClick2 = config.GetBool("interstitialAdOnClick2", true);
  interstitialAdOnClick3 = config.GetBool("interstitialAdOnClick3", true);
  interstitialAdOnClick4 = config.GetBool("interstitialAdOnClick4", true);

  if (Ads_Manager* ads = GetComponent<Ads_Manager>()) {
    // Both values are handed over before LoadAllAds, so loading starts with the fetched ones. With
    // adInitializattion off they are still copied, but no load is started from here.
    ads->isAdmobAppOpen = isadmobappopen;
    ads->privacyPolicyLink = privacyPolicyLink;
    if (adInitializattion) ads->LoadAllAds();
  } else {
    Log::Error("RemoteConfigurationSetting: no Ads_Manager on " + gameObject().name + "; ads stay off.");
  }
  Log::Info("Fetched value for 'someKey': " + services::StripControl(config.GetString("someKey", "defaultValue")));
}

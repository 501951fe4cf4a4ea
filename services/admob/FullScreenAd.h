#pragma once
// The second network's full-screen ads: the interstitial here, the app-open ad beside it. An ad
// comes from a load with a request; the load's callback, and every event of the ad, is raised on
// the SDK's worker thread (see MobileAds.h). A shown ad is the shared full-screen TestAd: it
// sends opened, impression recorded and paid once up, clicked on a press of its click button,
// and closed once it goes. An ad shows at most once; a show that cannot happen (not ready,
// already shown, destroyed, another full-screen ad up) sends failed-to-show instead.
#include <functional>
#include <memory>
#include <string>

#include "services/admob/MobileAds.h"
#include "services/core/Event.h"

namespace admob {

class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
 public:
  // A load's answer: the ad, or nullptr and the error (nullptr and no error: the SDK answered
  // without an ad).
  template <class T>
  using LoadCallback = std::function<void(std::shared_ptr<T> ad, const LoadAdError* error)>;

  virtual ~FullScreenAd() = default;

  services::Event<> OnAdFullScreenContentOpened;
  services::Event<> OnAdFullScreenContentClosed;
  services::Event<> OnAdImpressionRecorded;
  services::Event<> OnAdClicked;
  services::Event<const AdError&> OnAdFullScreenContentFailed;
  services::Event<const AdValue&> OnAdPaid;

  // True while the ad is loaded, not yet shown and not destroyed.
  bool CanShowAd() const;
  void Show();
  // Forgets the ad's handlers; it can no longer be shown.
  void Destroy();

  const std::string& adUnit() const { return unit_; }
  const std::string& format() const { return format_; }

 protected:
  FullScreenAd(std::string format, std::string subject, std::string unit);

  // Starts the load of `ad` for the plan subjects {unit, subject}; `done` runs on the worker
  // thread with whether the SDK filled it and, when it failed, the error.
  static void StartLoad(std::shared_ptr<FullScreenAd> ad, const AdRequest& request,
                        std::function<void(bool filled, const LoadAdError* error)> done);
  // The same, calling back with the ad or nullptr (see LoadCallback).
  template <class T>
  static void LoadAs(std::shared_ptr<T> ad, const AdRequest& request, LoadCallback<T> callback) {
    StartLoad(ad, request, [ad, callback](bool filled, const LoadAdError* error) {
      if (callback) callback(filled ? ad : nullptr, error);
    });
  }

 private:
  std::string format_;   // "Interstitial", "App open"
  std::string subject_;  // plan subject: "interstitial", "appopen"
  std::string unit_;
  bool shown_ = false;
  bool destroyed_ = false;
};

class InterstitialAd : public FullScreenAd {
 public:
  explicit InterstitialAd(std::string unit) : FullScreenAd("Interstitial", "interstitial", std::move(unit)) {}
  // Returns at once; `callback` follows on the worker thread.
  static void Load(const std::string& adUnitId, const AdRequest& request, LoadCallback<InterstitialAd> callback) {
    LoadAs(std::make_shared<InterstitialAd>(adUnitId), request, std::move(callback));
  }
};

// An app-open ad: shown as the player opens or comes back to the game.
class AppOpenAd : public FullScreenAd {
 public:
  explicit AppOpenAd(std::string unit) : FullScreenAd("App open", "appopen", std::move(unit)) {}
  // Returns at once; `callback` follows on the worker thread.
  static void Load(const std::string& adUnitId, const AdRequest& request, LoadCallback<AppOpenAd> callback) {
    LoadAs(std::make_shared<AppOpenAd>(adUnitId), request, std::move(callback));
  }
};

}  // namespace admob

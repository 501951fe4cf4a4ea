#pragma once
// The in-game ad break: counts game time down to the next break, shown as whole seconds in its
// label. When the count runs out and the device is online, the game pauses behind the ad-break
// panel for 1.5 s of real time, then resumes and asks the ad manager for an interstitial. The
// interval comes from the remote configuration (60 s when there is none); an interval that is
// not a number of seconds from 10 (less leaves too little play between breaks) to a day turns
// the breaks off for the run. A break that comes due while the player
// is buying, watching the shuffle, recording or watching a full-screen ad waits until that ends.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"

class Ads_Manager;
class RemoteConfigurationSetting;
class Text;

class AdTimer : public Behaviour {
 public:
  static constexpr float kDefaultInterval = 60;
  static constexpr float kBreakSeconds = 1.5f;
  static constexpr float kShortestInterval = 10;
  static constexpr float kLongestInterval = 24 * 60 * 60;
  // Whether breaks this many seconds apart can be held (NaN and infinities cannot).
  static bool UsableInterval(float seconds) { return seconds >= kShortestInterval && seconds <= kLongestInterval; }

  Ref<Text> timerText;  // the count in whole seconds; optional
  Ref<SceneObject> adBreakPanel;
  bool stopTimer = false;  // an expired count restarts without a break

  void Start() override;
  void Update() override;
  void OnDisable() override;  // the scene goes (or hides the timer) during a break

  void ShowPanels();         // the expiry step
  void CloseAdBreakPanel();  // ends the break (once) and asks for the interstitial
  void ResetTimer();

  bool breakOpen() const { return isBreakOpen; }
  bool breaksOff() const { return adBreaksOff; }
  float interval() const { return adTime; }

 private:
  void ShowAd();
  Routine AutoCloseAdBreakPanel();
  // Something the break must not cut into is under way.
  bool BreakMustWait() const;

  Ref<Ads_Manager> mediation;
  Ref<RemoteConfigurationSetting> remote;
  float timer = 0;
  float adTime = kDefaultInterval;
  bool adBreaksOff = false;
  bool isBreakOpen = false;
  RoutineHandle autoClose;
};

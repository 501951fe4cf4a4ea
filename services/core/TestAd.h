#pragma once
// The full-screen test ad that both ad networks show, at most one at a time: a persistent top
// canvas object "TestAd" that catches every press, with "TestAdTitle" (network and format),
// "TestAdTimer" (seconds left), "TestAdCloseButton" and "TestAdClickButton".
//
// Shown, it makes the application lose focus in the next frame, pauses the game's audio and
// sends `displayed` (the network sends its displayed, impression and paid events from there).
// It stays up until its close button is pressed or its auto-close time has passed; closing it
// regains focus in the next frame, then sends `hidden`. The audio pause is left to the game,
// which clears it as it would after a real ad. A rewarded ad sends `reward` once it has been up
// for its reward time (real time), while still up; closed earlier, it sends nothing.
#include <functional>
#include <string>

namespace services {

struct TestAdSpec {
  std::string network;   // "Mediation", "AdMob"
  std::string format;    // "Interstitial", "Rewarded", "App open"
  std::string unit;      // the ad unit
  double rewardTime = 0; // > 0: a rewarded ad, paying after this many seconds up
  double autoClose = 0;  // > 0: closes by itself after this many seconds up
};

struct TestAdEvents {
  std::function<void()> displayed;
  std::function<void()> clicked;
  std::function<void()> reward;
  std::function<void()> hidden;
};

class TestAd {
 public:
  // False, and nothing happens, while another test ad is up (or about to be).
  static bool Show(const TestAdSpec& spec, TestAdEvents events);
  static bool IsShowing();
  // As the player's presses on the close and click buttons (also for tests).
  static void Close();
  static void Click();
  // Seconds the current ad has been up (0 when none is).
  static double UpSeconds();
};

}  // namespace services

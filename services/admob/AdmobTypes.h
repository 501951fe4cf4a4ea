#pragma once
// The second ad network's basic types, as the ad manager keeps them. The SDK stand-in itself
// (start-up, ad objects and their events) builds on these.
#include <memory>

namespace admob {

// The SDK's banner positions and their numbers.
enum class AdPosition : int { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5 };

struct AdSize {
  enum class Kind { Banner, SmartBanner, Leaderboard, AnchoredAdaptive };
  Kind kind = Kind::Banner;
  int width = 320;
  int height = 50;
  static AdSize Banner() { return {Kind::Banner, 320, 50}; }
  static AdSize SmartBanner() { return {Kind::SmartBanner, -1, 50}; }
  static AdSize Leaderboard() { return {Kind::Leaderboard, 728, 90}; }
  // Full screen width in the current orientation.
  static AdSize AnchoredAdaptive(int width) { return {Kind::AnchoredAdaptive, width, width > 600 ? 90 : 50}; }
};

class BannerView;
class InterstitialAd;
class AppOpenAd;

}  // namespace admob

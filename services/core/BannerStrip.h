#pragma once
// The banner views of the ad networks' stand-ins: persistent strips drawn over the game (under
// the full-screen TestAd), one object per ad view, each with a "<Name>Position" text naming
// where it sits ("top-center", "bottom-left", "centered", ...). A strip is hidden when it is
// made; the network's show, hide and move calls show, hide and move it; pressing it calls its
// click handler. Strips keep clear of the game's top row (the coin label) and bottom controls.
//
//   BannerStrip::Make("MaxBanner", "Mediation banner", {320, 50}, {StripV::Top, StripH::Center},
//                     [] { /* send the clicked event */ });
//   BannerStrip::Show("MaxBanner");
#include <functional>
#include <string>

#include "engine/core/Math.h"

namespace services {

enum class StripV { Top, Center, Bottom };
enum class StripH { Left, Center, Right };
struct StripPlace {
  StripV v = StripV::Top;
  StripH h = StripH::Center;
  bool operator==(const StripPlace&) const = default;
};
// "top-left", "top-center", ..., "centered" for the middle of the screen.
std::string StripPlaceName(StripPlace p);

class BannerStrip {
 public:
  // Top strips start this far below the screen's top edge, bottom strips this far above its
  // bottom edge (canvas units), clear of the game's top row and bottom controls.
  static constexpr float kTopBand = 92;
  static constexpr float kBottomBand = 315;
  static constexpr float kSideMargin = 10;

  // Makes the strip, or remakes an existing one in place: hidden, at `place`, with this size
  // and click handler (which replaces the earlier one).
  static void Make(const std::string& name, const std::string& caption, Vector2 size, StripPlace place,
                   std::function<void()> onClick);
  static bool Exists(const std::string& name);
  // On a strip that was never made these do nothing and return false.
  static bool Show(const std::string& name);
  static bool Hide(const std::string& name);
  static bool Move(const std::string& name, StripPlace place);
  static bool Resize(const std::string& name, Vector2 size);
  static bool IsShown(const std::string& name);
  // Where the strip stands on the canvas (its rectangle's centre), for tests and checks.
  static Vector2 Centre(const std::string& name);
};

}  // namespace services

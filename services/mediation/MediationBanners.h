#pragma once
// The mediation SDK's banners and medium rectangles. Their events are mediation::Callbacks::
// Banner and ::MRec (Mediation.h), raised on the main thread, each with its ad unit.
//
// Each created ad view is a strip on the screen (services/core/BannerStrip.h): the first banner
// unit is "MaxBanner", the next "MaxBanner2", the medium rectangle "MaxMRec". Creating a view
// hides it and loads an ad as the --services plan says (subjects: the ad unit, then "banner" or
// "mrec"); the strip is on screen while the game shows the view and an ad has loaded into it.
// Each loaded ad pays once (revenue paid event), when it is first on screen. A view loads its
// next ad by itself every "refresh" seconds (30 unless set) while it is shown. Pressing a strip
// sends the clicked event. Every call and answer writes one "[mediation] ..." line.
#include <string>

#include "services/mediation/Mediation.h"

namespace mediation {

struct Banners {
  static void CreateBanner(const std::string& adUnit, BannerPosition position);
  static void SetBannerExtraParameter(const std::string& adUnit, const std::string& key, const std::string& value);
  static void SetBannerWidth(const std::string& adUnit, float width);
  static void ShowBanner(const std::string& adUnit);
  static void HideBanner(const std::string& adUnit);
  static void UpdateBannerPosition(const std::string& adUnit, BannerPosition position);
  static void CreateMRec(const std::string& adUnit, AdViewPosition position);
  static void ShowMRec(const std::string& adUnit);
  static void HideMRec(const std::string& adUnit);
  static void UpdateMRecPosition(const std::string& adUnit, AdViewPosition position);

  // The strip that shows this ad unit's view ("" when none was created), for tests.
  static std::string StripOf(const std::string& adUnit);
  // Forgets every view; Sdk::Reset calls it (its calls() also hold the views' calls).
  static void Reset();
};

}  // namespace mediation

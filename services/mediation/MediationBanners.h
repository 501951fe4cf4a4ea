#pragma once
// The mediation SDK's banners and medium rectangles. Their events are mediation::Callbacks::
// Banner and ::MRec (Mediation.h).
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
};

}  // namespace mediation

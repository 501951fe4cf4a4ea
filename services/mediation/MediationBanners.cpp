#include "services/mediation/MediationBanners.h"

// The banner and medium-rectangle views are still to come; until then each call is accepted
// and does nothing.
namespace mediation {

void Banners::CreateBanner(const std::string&, BannerPosition) {}
void Banners::SetBannerExtraParameter(const std::string&, const std::string&, const std::string&) {}
void Banners::SetBannerWidth(const std::string&, float) {}
void Banners::ShowBanner(const std::string&) {}
void Banners::HideBanner(const std::string&) {}
void Banners::UpdateBannerPosition(const std::string&, BannerPosition) {}
void Banners::CreateMRec(const std::string&, AdViewPosition) {}
void Banners::ShowMRec(const std::string&) {}
void Banners::HideMRec(const std::string&) {}
void Banners::UpdateMRecPosition(const std::string&, AdViewPosition) {}

}  // namespace mediation

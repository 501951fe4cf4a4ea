// The ad manager: paid impressions of the mediation network, reported to analytics and attribution.
#include "Scripts/Ads/Ads_Manager.h"

#include <cmath>

#include "engine/core/Log.h"
#include "services/analytics/Analytics.h"
#include "services/attribution/Attribution.h"
#include "services/core/Text.h"

void Ads_Manager::OnAdRevenuePaidEvent(const std::string&, const mediation::AdInfo& impressionData) {
  const double revenue = impressionData.Revenue;
  if (!std::isfinite(revenue)) {
    // Not a number that can be reported: better no record than a broken one.
    Log::Warning("Ad revenue of " + services::StripControl(impressionData.AdUnitIdentifier) +
                 " is not a finite number; not reported");
    return;
  }
  analytics::LogEvent("ad_impression", {{"ad_platform", std::string("AppLovin")},
                                        {"ad_source", impressionData.NetworkName},
                                        {"ad_unit_name", impressionData.AdUnitIdentifier},
                                        {"ad_format", impressionData.AdFormat},
                                        {"value", revenue},
                                        {"currency", std::string("USD")}});
  attribution::AdRevenue record;
  record.monetizationNetwork = impressionData.NetworkName;
  record.mediationNetwork = attribution::MediationNetwork::Mediation;
  record.revenue = revenue;
  record.currencyCode = "USD";
  record.additionalParameters = {{"ad_unit", impressionData.AdUnitIdentifier}, {"ad_type", impressionData.AdFormat}};
  attribution::LogAdRevenue(record);
}

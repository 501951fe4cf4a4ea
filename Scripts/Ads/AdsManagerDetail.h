#pragma once
// Inside the ad manager: what its sections share.
#include <string>

#include "services/admob/AdmobTypes.h"
#include "services/core/Text.h"

namespace ads_detail {
// "LABEL (currency: USD, value: 1500": the second network's paid event as it is logged.
inline std::string PaidLine(const char* label, const admob::AdValue& value) {
  return std::string(label) + " (currency: " + services::StripControl(value.CurrencyCode) +
         ", value: " + std::to_string(value.Value);
}
}  // namespace ads_detail

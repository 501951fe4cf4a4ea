#pragma once
// Stand-in for the attribution SDK's ad-revenue records: each is one JSON object a line
// appended to "attribution.jsonl" in the data folder, fields in the order below, and one
// "[attribution] ..." log line. A write that fails is logged and loses nothing else; a revenue
// that is not a finite number cannot be written and is refused.
#include <string>
#include <utility>
#include <vector>

namespace attribution {

enum class MediationNetwork { Mediation, Custom };
const char* MediationNetworkName(MediationNetwork n);  // "mediation", "custom"

struct AdRevenue {
  std::string monetizationNetwork;
  MediationNetwork mediationNetwork = MediationNetwork::Mediation;
  double revenue = 0;
  std::string currencyCode;
  std::vector<std::pair<std::string, std::string>> additionalParameters;  // in order
};

bool LogAdRevenue(const AdRevenue& record);
const std::vector<std::string>& calls();
void Reset();

}  // namespace attribution

/*
 * Builds one ordered JSON object from an ad-revenue record, logs it, then appends it as a line.
 * The revenue is checked first, so a refused record leaves a warning and nothing else.
 */
#include "services/attribution/Attribution.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "services/core/JsonLines.h"

namespace attribution {

namespace {
// Forgotten when the world is emptied.
services::ServiceLog& Record() {
  static services::ServiceLog log("[attribution]");
  static bool registered = (Engine::OnReset(&Reset), true);
  (void)registered;
  return log;
}
}  // namespace

const char* MediationNetworkName(MediationNetwork n) {
  // Any value other than Mediation is written as "custom".
  return n == MediationNetwork::Mediation ? "mediation" : "custom";
}

bool LogAdRevenue(const AdRevenue& r) {
  if (!std::isfinite(r.revenue)) {
    Record().Warning("ad revenue refused: the revenue is not a finite number");
    return false;
  }
  nlohmann::ordered_json extra = nlohmann::ordered_json::object();
  // Kept in a nested object, so a key such as "currency" cannot overwrite the record's own field.
  // A repeated key keeps its first position and its last value.
  for (const auto& [k, v] : r.additionalParameters) extra[k] = v;
  nlohmann::ordered_json line{{"event", "ad_revenue"},
                              {"monetization_network", r.monetizationNetwork},
                              {"mediation_network", MediationNetworkName(r.mediationNetwork)},
                              {"revenue", r.revenue},
                              {"currency", r.currencyCode},
                              {"additional_parameters", extra}};
  // Invalid UTF-8 in a name or parameter is replaced here, where the default handler would throw.
  Record().Call("ad revenue " + line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  return services::AppendJsonLine("attribution.jsonl", line, Record());
}

const std::vector<std::string>& calls() { return Record().calls(); }
void Reset() { Record().Clear(); }

}  // namespace attribution

/*
 * Turns an event and its parameters into one ordered JSON object, logs it, then appends it as a
 * line. A value that is not finite ends the event before either step, leaving just a warning.
 */
#include "services/analytics/Analytics.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "services/core/JsonLines.h"

namespace analytics {

namespace {
// Forgotten when the world is emptied.
services::ServiceLog& Record() {
  static services::ServiceLog log("[analytics]");
  // The static's initializer runs once, so Reset is registered at the first use of the record and
  // not again.
  static bool registered = (Engine::OnReset(&Reset), true);
  (void)registered;
  return log;
}
}  // namespace

bool LogEvent(const std::string& name, const std::vector<Parameter>& parameters) {
  nlohmann::ordered_json params = nlohmann::ordered_json::object();
  for (const auto& p : parameters) {
    if (const double* d = std::get_if<double>(&p.value)) {
      if (!std::isfinite(*d)) {
        Record().Warning("event " + name + " refused: " + p.name + " is not a finite number");
        return false;
      }
      // A name given twice keeps its first position and its last value.
      params[p.name] = *d;
    } else {
      params[p.name] = std::get<std::string>(p.value);
    }
  }
  nlohmann::ordered_json line{{"event", name}, {"params", params}};
  // With the replace handler, invalid UTF-8 is substituted; the default handler would throw.
  Record().Call("event " + line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  return services::AppendJsonLine("analytics.jsonl", line, Record());
}

const std::vector<std::string>& calls() { return Record().calls(); }
void Reset() { Record().Clear(); }

}  // namespace analytics

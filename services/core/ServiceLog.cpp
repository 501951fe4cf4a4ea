#include "services/core/ServiceLog.h"

#include "engine/core/Log.h"
#include "services/core/Text.h"

namespace services {

namespace {
// The record is for tests and short runs; a long game keeps only its latest part.
constexpr size_t kKept = 4096;
void Keep(std::vector<std::string>& calls, std::string text) {
  if (calls.size() >= 2 * kKept) calls.erase(calls.begin(), calls.end() - kKept);
  calls.push_back(std::move(text));
}
}  // namespace

void ServiceLog::Call(std::string_view text) {
  std::string clean = StripControl(text);
  Log::Info(prefix_ + " " + clean);
  Keep(calls_, std::move(clean));
}

void ServiceLog::Warning(std::string_view text) {
  std::string clean = StripControl(text);
  Log::Warning(prefix_ + " " + clean);
  Keep(calls_, std::move(clean));
}

}  // namespace services

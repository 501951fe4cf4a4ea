#include "services/core/ServiceLog.h"

#include "engine/core/Log.h"
#include "services/core/Text.h"

namespace services {

void ServiceLog::Call(std::string_view text) {
  std::string clean = StripControl(text);
  Log::Info(prefix_ + " " + clean);
  calls_.push_back(std::move(clean));
}

void ServiceLog::Warning(std::string_view text) {
  std::string clean = StripControl(text);
  Log::Warning(prefix_ + " " + clean);
  calls_.push_back(std::move(clean));
}

}  // namespace services

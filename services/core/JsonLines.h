#pragma once
// Appends one JSON object as one line to a file in the data folder. A write that fails is
// logged at error level by the service's log and loses nothing else.
#include <string>

#include <nlohmann/json.hpp>

#include "services/core/ServiceLog.h"

namespace services {
bool AppendJsonLine(const std::string& fileName, const nlohmann::ordered_json& object, ServiceLog& log);
}

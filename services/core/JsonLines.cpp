#include "services/core/JsonLines.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"

namespace services {

bool AppendJsonLine(const std::string& fileName, const nlohmann::ordered_json& object, ServiceLog& log) {
  const std::string path = DataFolder::Path() + "/" + fileName;
  // Texts from outside may hold any bytes: invalid UTF-8 is replaced, never thrown.
  const std::string line = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::FILE* f = std::fopen(path.c_str(), "a");
  bool ok = f && std::fwrite(line.data(), 1, line.size(), f) == line.size();
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) Log::Error(log.prefix() + " " + fileName + " cannot be written");
  return ok;
}

}  // namespace services

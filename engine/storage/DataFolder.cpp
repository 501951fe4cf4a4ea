#include "engine/storage/DataFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/storage/Files.h"

namespace {
struct State {
  std::mutex mu;
  std::string override;
  std::string prepared;  // the last path whose folder was created (or failed to be)
};
State& S() {
  static State s;
  return s;
}

bool Absolute(const char* p) { return p && p[0] == '/'; }

std::string Home() {
  const char* home = std::getenv("HOME");
  if (Absolute(home)) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && Absolute(pw->pw_dir)) return pw->pw_dir;
  return {};
}

// Empty when no home folder is known.
std::string Default() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (Absolute(xdg)) return std::string(xdg) + "/voicepets";
  const std::string home = Home();
  return home.empty() ? std::string() : home + "/.local/share/voicepets";
}
}  // namespace

void DataFolder::SetOverride(const std::string& dir) {
  std::lock_guard<std::mutex> g(S().mu);
  S().override = dir;
}

std::string DataFolder::Path() {
  std::lock_guard<std::mutex> g(S().mu);
  std::string path = S().override.empty() ? Default() : S().override;
  const bool noHome = path.empty();
  if (noHome) path = ".local/share/voicepets";
  if (path != S().prepared) {
    S().prepared = path;
    if (noHome) Log::Error("data folder: no home folder is known; using " + path + " in the working folder");
    std::string err;
    if (!Files::CreateDirectories(path, &err)) Log::Error("data folder: " + err);
  }
  return path;
}

void DataFolder::Reset() {
  std::lock_guard<std::mutex> g(S().mu);
  S().override.clear();
  S().prepared.clear();
}

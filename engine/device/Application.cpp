#include "engine/device/Application.h"

#include <unistd.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"

namespace {
bool focused = true;
bool online = true;
bool backDown = false;
int memoryMiB = 0;
void (*urlOpener)(const std::string&) = nullptr;
std::vector<std::string> opened;

int ReadMemoryMiB() {
  long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || size <= 0) return 0;
  return int((long long)pages * size / (1024 * 1024));
}
}  // namespace

std::string Application::persistentDataPath() { return DataFolder::Path(); }
void Application::Quit() { Engine::Get().RequestQuit(); }
bool Application::isFocused() { return focused; }
NetworkReachability Application::internetReachability() {
  return online ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}
int Application::systemMemorySize() {
  if (memoryMiB == 0) memoryMiB = ReadMemoryMiB();
  return memoryMiB;
}
void Application::OpenURL(const std::string& url) {
  Log::Info("Opening link " + url);
  opened.push_back(url);
  if (urlOpener) urlOpener(url);
}
void Application::SetFocused(bool f) { focused = f; }
void Application::SetOnline(bool o) { online = o; }
bool Application::backPressed() { return backDown; }
void Application::SetBackPressed(bool p) { backDown = p; }
void Application::SetSystemMemorySize(int mib) { memoryMiB = mib; }
void Application::SetUrlOpener(void (*opener)(const std::string&)) { urlOpener = opener; }
const std::vector<std::string>& Application::OpenedUrls() { return opened; }
void Application::ResetForTests() {
  focused = true;
  online = true;
  backDown = false;
  memoryMiB = 0;
  opened.clear();
}

#include "engine/device/Application.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>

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
bool Application::IsWebLink(const std::string& url) {
  for (unsigned char c : url)
    if (c <= ' ' || c == 0x7f) return false;  // no control characters and no blanks
  auto lower = [](std::string s) {
    for (char& c : s) c = char(std::tolower((unsigned char)c));
    return s;
  };
  size_t colon = url.find("://");
  if (colon == std::string::npos) return false;
  std::string scheme = lower(url.substr(0, colon));
  if (scheme != "http" && scheme != "https") return false;
  std::string authority = url.substr(colon + 3, url.find_first_of("/?#", colon + 3) - (colon + 3));
  size_t at = authority.rfind('@');
  std::string host = at == std::string::npos ? authority : authority.substr(at + 1);
  if (!host.empty() && host[0] == '[') {  // an IPv6 address, maybe with a port after it
    size_t close = host.find(']');
    return close != std::string::npos && close > 1;
  }
  host = host.substr(0, host.find(':'));
  return !host.empty();
}

void Application::OpenURL(const std::string& url) {
  if (!IsWebLink(url)) {
    std::string shown;  // the refused text, with its control characters made visible
    for (unsigned char c : url.substr(0, 200)) {
      if (c < 0x20 || c == 0x7f) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        shown += hex;
      } else {
        shown += char(c);
      }
    }
    Log::Warning("The link \"" + shown + "\" is not a web address (http or https with a host); nothing opened");
    return;
  }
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

#include "engine/device/Application.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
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

namespace {
// What a host name holds: letters, digits, '-', '.', '_', and letters of other scripts (an
// international name, as UTF-8). Nothing that could end it early or hide another host in it.
bool HostCharacter(char32_t c) {
  return c >= 0x80 || std::isalnum(static_cast<int>(c)) || c == '-' || c == '.' || c == '_';
}

// ":" and a port number (the number may be left out), or nothing.
bool PortPart(std::string_view s) {
  if (s.empty()) return true;
  if (s[0] != ':') return false;
  for (char c : s.substr(1))
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}
}  // namespace

bool Application::IsWebLink(const std::string& url) {
  // Text in UTF-8 with no blank, no control character and no bidirectional formatting, which
  // could make the link read as another one.
  for (size_t i = 0; i < url.size();) {
    const std::optional<char32_t> c = Utf8::Next(url, i);
    if (!c || *c == ' ' || Utf8::IsControlOrBidi(*c)) return false;
  }
  size_t colon = url.find("://");
  if (colon == std::string::npos) return false;
  std::string scheme = url.substr(0, colon);
  for (char& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (scheme != "http" && scheme != "https") return false;
  const size_t start = colon + 3;
  std::string_view host = std::string_view(url).substr(start, url.find_first_of("/?#", start) - start);
  // A user part ("name@") would put a host in front of the one that is opened.
  if (host.find('@') != std::string_view::npos) return false;
  if (!host.empty() && host[0] == '[') {  // an IPv6 address, maybe with a port after it
    const size_t close = host.find(']');
    if (close == std::string_view::npos || close == 1) return false;
    for (char c : host.substr(1, close - 1))
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
    return PortPart(host.substr(close + 1));
  }
  const size_t port = std::min(host.find(':'), host.size());
  if (port == 0 || !PortPart(host.substr(port))) return false;
  host = host.substr(0, port);
  for (size_t i = 0; i < host.size();)
    if (!HostCharacter(*Utf8::Next(host, i))) return false;
  return true;
}

std::string Application::ShownLink(std::string_view url) {
  std::string shown;
  for (size_t i = 0; i < url.size() && i < 200;) {
    const size_t at = i;
    const std::optional<char32_t> c = Utf8::Next(url, i);
    char escape[16];
    if (!c || *c < 0x80) {
      if (c && !Utf8::IsControlOrBidi(*c)) {
        shown += char(*c);
        continue;
      }
      std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(url[at]));
    } else if (Utf8::IsControlOrBidi(*c)) {
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(*c));
    } else {
      shown.append(url.substr(at, i - at));
      continue;
    }
    shown += escape;
  }
  return shown;
}

void Application::OpenURL(const std::string& url) {
  if (!IsWebLink(url)) {
    Log::Warning("The link \"" + ShownLink(url) +
                 "\" is not a web address (http or https with a host); nothing opened");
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

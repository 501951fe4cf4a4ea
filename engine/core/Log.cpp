/*
 * Takes each line from the level calls through Write to standard error, an open file, a kept list
 * and the listeners. The switches and the listener table sit in one state object, and one mutex
 * guards writing and changing them. LogCapture is itself a listener, gathering lines between its
 * construction and its destruction. The Fmt functions stand apart from that state and turn values
 * into text.
 */
#include "engine/core/Log.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>

namespace {
struct LogState {
  std::mutex mu;
  bool toStderr = true;
  bool keepLines = false;
  std::ofstream file;
  std::vector<LogLine> lines;
  std::map<int, Log::Listener> listeners;
  int nextId = 1;
};
// Built on first use, so code that logs during static initialisation finds it ready.
LogState& S() {
  static LogState s;
  return s;
}
const char* Prefix(LogLevel l) {
  switch (l) {
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
    default: return "";
  }
}
}  // namespace

void Log::Info(std::string_view t) { Write(LogLevel::Info, t); }
void Log::Warning(std::string_view t) { Write(LogLevel::Warning, t); }
void Log::Error(std::string_view t) { Write(LogLevel::Error, t); }

void Log::Write(LogLevel level, std::string_view text) {
  LogLine line{level, std::string(text)};
  // Listeners are copied under the lock and called after it is released. The mutex is not
  // recursive, so a listener that logs, or adds or removes one, would otherwise deadlock.
  std::vector<Listener> ls;
  {
    std::lock_guard<std::mutex> g(S().mu);
    if (S().toStderr) std::fprintf(stderr, "%s%.*s\n", Prefix(level), int(text.size()), text.data());
    if (S().file.is_open()) S().file << Prefix(level) << text << '\n' << std::flush;
    if (S().keepLines) S().lines.push_back(line);
    for (auto& [id, l] : S().listeners) ls.push_back(l);
  }
  for (auto& l : ls) l(line);
}

void Log::SetStderr(bool on) { std::lock_guard<std::mutex> g(S().mu); S().toStderr = on; }
bool Log::OpenFile(const std::string& path) {
  std::lock_guard<std::mutex> g(S().mu);
  // An ofstream refuses to open while it holds a file, so the old one is closed first.
  S().file.close();
  S().file.open(path, std::ios::app);
  return S().file.is_open();
}
void Log::CloseFile() { std::lock_guard<std::mutex> g(S().mu); S().file.close(); }
void Log::KeepLines(bool on) {
  std::lock_guard<std::mutex> g(S().mu);
  S().keepLines = on;
  if (!on) S().lines.clear();
}
const std::vector<LogLine>& Log::Lines() { return S().lines; }
int Log::AddListener(Listener l) {
  std::lock_guard<std::mutex> g(S().mu);
  int id = S().nextId++;
  S().listeners[id] = std::move(l);
  return id;
}
void Log::RemoveListener(int id) { std::lock_guard<std::mutex> g(S().mu); S().listeners.erase(id); }

LogCapture::LogCapture() { id_ = Log::AddListener([this](const LogLine& l) { lines_.push_back(l); }); }
LogCapture::~LogCapture() { Log::RemoveListener(id_); }
bool LogCapture::Contains(std::string_view part) const { return Count(part) > 0; }
int LogCapture::Count(std::string_view part) const {
  int n = 0;
  for (auto& l : lines_)
    if (l.text.find(part) != std::string::npos) ++n;
  return n;
}
std::vector<std::string> LogCapture::Texts() const {
  std::vector<std::string> t;
  for (auto& l : lines_) t.push_back(l.text);
  return t;
}

namespace Fmt {
std::string Bool(bool b) { return b ? "True" : "False"; }
std::string F(double v, int decimals) {
  char buf[64];
  // Round half away from zero, as the engine's formatting does.
  double scale = std::pow(10.0, decimals);
  // With 2 decimals 0.125 becomes 12.5, rounds to 13 and gives 0.13; printing the exact tie
  // directly can give 0.12.
  double r = std::round(v * scale) / scale;
  if (r == 0) r = 0;  // no "-0.00"
  std::snprintf(buf, sizeof buf, "%.*f", decimals, r);
  return buf;
}
std::string F2(double v) { return F(v, 2); }
std::string Pad(int v, int width) {
  char buf[32];
  // The width is a minimum and counts a minus sign: at width 3, -5 gives "-05" and 1234 stays
  // whole.
  std::snprintf(buf, sizeof buf, "%0*d", width, v);
  return buf;
}
std::string Vec(Vector3 v) { return "(" + F2(v.x) + ", " + F2(v.y) + ", " + F2(v.z) + ")"; }
std::string Vec(Vector2 v) { return "(" + F2(v.x) + ", " + F2(v.y) + ")"; }
std::string Float(float v) {
  if (std::isnan(v) || std::isinf(v)) return "0";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}
std::string Clip(std::string_view text, size_t max) {
  if (text.size() <= max) return std::string(text);
  // text[cut] is the first byte dropped; while it continues a character, the cut moves back to
  // that character's start. With max 4, "abc" and a two-byte letter cut at 3 and give "abc... (5
  // bytes)".
  size_t cut = max;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // a continuation byte
  return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
}
}  // namespace Fmt

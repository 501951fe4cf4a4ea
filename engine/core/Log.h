#pragma once
// The game's log: plain lines at three levels to standard error and an optional file.
// Tests capture lines with LogCapture.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static void Write(LogLevel level, std::string_view text);

  // Where lines go besides the capture list: stderr (on by default) and a file.
  static void SetStderr(bool on);
  static bool OpenFile(const std::string& path);  // appends; false when it cannot be opened
  static void CloseFile();

  // Every line written since KeepLines(true) (scenario expectations look back over them). Off
  // by default, so a long run does not hold its whole log in memory.
  static void KeepLines(bool on);
  static const std::vector<LogLine>& Lines();
  // A listener sees each line as it is written.
  using Listener = std::function<void(const LogLine&)>;
  static int AddListener(Listener l);
  static void RemoveListener(int id);
};

// Collects the lines written while it lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  const std::vector<LogLine>& lines() const { return lines_; }
  bool Contains(std::string_view part) const;
  int Count(std::string_view part) const;
  std::vector<std::string> Texts() const;
  void Clear() { lines_.clear(); }

 private:
  std::vector<LogLine> lines_;
  int id_;
};

// The engine's text forms of values, always with '.' as the decimal mark.
namespace Fmt {
std::string Bool(bool b);                 // "True" / "False"
std::string F(double v, int decimals);    // fixed decimals, as "{0:F2}"
std::string F2(double v);
std::string Pad(int v, int width);        // zero padded, as "{0:00}"
std::string Vec(Vector3 v);               // "(x.xx, y.yy, z.zz)"
std::string Vec(Vector2 v);               // "(x.xx, y.yy)"
// The shortest text that reads back as the same 32-bit float ("0.1", "5", "-2.25").
std::string Float(float v);
// A value that came from stored data or a file, cut to a length a log line can carry: texts
// longer than `max` bytes keep their first bytes (never half a UTF-8 character) and end in
// "... (N bytes)".
std::string Clip(std::string_view text, size_t max = 160);
}  // namespace Fmt

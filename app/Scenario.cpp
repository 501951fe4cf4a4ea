/*
 * Reads a script of one command per line and plays it against a ScenarioHost. ParseScenario checks
 * each line's command, argument count and argument kinds before anything runs, so a mistake in the
 * last line is reported before the first frame. RunScenario relies on that and converts the stored
 * texts again without looking for errors. The first command that fails ends the run with status 1
 * and its line number.
 */
#include "app/Scenario.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/device/Clock.h"
#include "engine/storage/Prefs.h"

namespace {

// The form of one command's arguments; kinds has one letter for each of the args required ones,
// and further arguments are not checked.
struct Shape {
  int args;
  const char* kinds;  // per argument: n number, i integer, s text, b true/false, w word,
                      // u an interface value (fill, alpha, x, y)
  bool more = false;  // further text arguments may follow
};

// A new command needs an entry here and a branch in RunScenario; with the entry alone it would
// parse and then do nothing. A name that starts with "expect-" is also counted as an expectation.
const std::map<std::string, Shape>& Shapes() {
  static const std::map<std::string, Shape> m = {
      {"wait", {1, "n"}},          {"frames", {1, "i"}},       {"click", {1, "w"}},
      {"joystick", {2, "nn"}},     {"focus", {1, "b"}},        {"online", {1, "b"}},
      {"expect-log", {1, "s"}},    {"expect-no-log", {1, "s"}}, {"expect-active", {2, "wb"}},
      {"expect-text", {2, "ws"}},  {"expect-pref", {2, "ws"}},  {"expect-near", {4, "wnnn"}},
      {"screenshot", {1, "s"}},    {"restart", {0, ""}},       {"expect-ui", {4, "wunn"}},
      {"expect-quit", {0, ""}},    {"service", {2, "ww", true}}, {"expect-state", {2, "ws"}},
      {"clock", {1, "n"}},
      {"store-fails", {1, "b"}},
  };
  return m;
}

// A finite number ("nan", "inf" and values out of float range are refused).
bool ParseFloat(const std::string& s, float& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}
bool ParseInt(const std::string& s, long& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Splits a line into words; "quoted text" with \" and \\ is one word. '#' outside quotes ends it.
bool Split(const std::string& line, std::vector<std::string>& words, std::string& err) {
  // A '#' or a quote has its special meaning only where a word begins: a#b is one word, while a #b
  // is the word a and a comment. Quoted text may be empty and still counts as a word, which is how
  // an expected empty text is written.
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') { ++i; continue; }
    if (c == '#') break;
    std::string w;
    if (c == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        // The character after a backslash is taken as it is, whatever it is, so \n gives the
        // letter n and not a line break.
        if (d == '\\' && i < line.size()) { w += line[i++]; continue; }
        if (d == '"') { closed = true; break; }
        w += d;
      }
      if (!closed) { err = "unterminated quoted text"; return false; }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') w += line[i++];
    }
    words.push_back(w);
  }
  return true;
}

int expectationCount(const std::string& name) { return name.rfind("expect-", 0) == 0 ? 1 : 0; }

// What still makes sense once the game has quit: waiting (no frame runs any more), reading what
// it left behind, or starting it again.
bool RunsAfterQuit(const std::string& name) {
  return name == "wait" || name == "frames" || name == "expect-quit" || name == "expect-log" ||
         name == "expect-no-log" || name == "expect-pref" || name == "restart";
}

}  // namespace

std::optional<Scenario> ParseScenario(const std::string& file, const std::string& text, std::string* error) {
  Scenario s;
  s.file = file;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& what) {
    if (error) *error = file + ":" + std::to_string(number) + ": " + what;
    return std::nullopt;
  };
  while (std::getline(in, line)) {
    // Counted before blank and comment lines are skipped, so messages and stored commands carry
    // the line's real number in the file, from 1.
    ++number;
    std::vector<std::string> words;
    std::string err;
    if (!Split(line, words, err)) return fail(err);
    if (words.empty()) continue;
    auto it = Shapes().find(words[0]);
    if (it == Shapes().end()) return fail("unknown command \"" + words[0] + "\"");
    const Shape& shape = it->second;
    // The count excludes the command itself. "service" takes two or more arguments, so four pass;
    // "click" takes exactly one, so two are refused.
    if (int(words.size()) - 1 != shape.args && !(shape.more && int(words.size()) - 1 > shape.args))
      return fail(words[0] + " takes " + (shape.more ? "at least " : "") + std::to_string(shape.args) + " argument" +
                  (shape.args == 1 ? "" : "s") + ", got " + std::to_string(words.size() - 1));
    for (int a = 0; a < shape.args; ++a) {
      const std::string& w = words[size_t(a) + 1];
      // Used only for the check; the command keeps its arguments as text.
      float f;
      long n;
      switch (shape.kinds[a]) {
        case 'n':
          if (!ParseFloat(w, f)) return fail(words[0] + ": \"" + w + "\" is not a number");
          break;
        case 'i':
          if (!ParseInt(w, n) || n < 0) return fail(words[0] + ": \"" + w + "\" is not a whole number");
          break;
        case 'b':
          if (w != "true" && w != "false") return fail(words[0] + ": \"" + w + "\" is not true or false");
          break;
        case 'w':
          if (w.empty()) return fail(words[0] + ": an object name is missing");
          break;
        case 'u':
          if (w != "fill" && w != "alpha" && w != "x" && w != "y")
            return fail(words[0] + ": \"" + w + "\" is not fill, alpha, x or y");
          break;
        default: break;
      }
    }
    // Here the kind of the second argument depends on the first, which the table cannot express:
    // "timeScale 0.5" and "audioPause true" pass, "timeScale true" and "audioPause 1" do not.
    if (words[0] == "expect-state") {
      float f = 0;
      if (words[1] == "timeScale" ? !ParseFloat(words[2], f)
                                  : words[1] != "audioPause" || (words[2] != "true" && words[2] != "false"))
        return fail("expect-state takes timeScale NUMBER or audioPause true|false");
    }
    if (words[0] == "wait") {
      float f = 0;
      ParseFloat(words[1], f);
      if (f < 0) return fail("wait: the time must not be negative");
    }
    if (words[0] == "clock") {
      float f = 0;
      ParseFloat(words[1], f);
      // The size alone is limited; a negative move is accepted.
      if (std::fabs(double(f)) > Clock::kMaxMoveSeconds) return fail("clock: the move must be within 100 years");
    }
    if (words[0] == "expect-ui") {
      float f = 0;
      // The tolerance is the fourth argument, words[4] here because words[0] is the command;
      // RunScenario reads it as num(3).
      ParseFloat(words[4], f);
      if (f < 0) return fail("expect-ui: the tolerance must not be negative");
    }
    // The name is split off, so words[k + 1] becomes args[k].
    s.commands.push_back({words[0], {words.begin() + 1, words.end()}, number});
  }
  return s;
}

std::optional<Scenario> LoadScenario(const std::string& file, std::string* error) {
  // In binary mode a line ending of \r\n may leave its \r in the line; Split treats that as a
  // space.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = file + ": cannot be read";
    return std::nullopt;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return ParseScenario(file, ss.str(), error);
}

// `first` is the index of the command to begin with and `expectations` the number already met,
// both nonzero when a scenario goes on after a restart. The total printed at the end therefore
// covers the parts before the restart too.
int RunScenario(const Scenario& s, ScenarioHost& host, size_t first, int expectations) {
  const auto& lines = Log::Lines();
  size_t cursor = 0;  // where the next expect-log starts looking
  int quitLine = 0;   // the line during which the game asked to quit
  for (size_t i = first; i < s.commands.size(); ++i) {
    const ScenarioCommand& c = s.commands[i];
    const auto& a = c.args;
    std::string err;
    // Looked at before each command, so a quit is put down to the command before it, or to this
    // one when it is the first of the run. The line is kept from then on, and commands that need a
    // running game fail with it.
    if (!quitLine && host.QuitRequested()) quitLine = i > first ? s.commands[i - 1].line : c.line;
    if (quitLine && !RunsAfterQuit(c.name)) {
      std::fprintf(stderr, "scenario %s:%d: %s: the game quit at line %d\n", s.file.c_str(), c.line,
                   c.name.c_str(), quitLine);
      return 1;
    }
    // The parser has already accepted these texts as numbers, so the result of ParseFloat is not
    // looked at.
    auto num = [&](size_t k) {
      float f = 0;
      ParseFloat(a[k], f);
      return f;
    };
    // Part of a frame counts as a whole one: at 1/60 s a frame, "wait 0.51" is 30.6 frames and
    // runs 31. The 1e-9 keeps a tiny rounding excess in the division from adding a frame. The loop
    // stops early when the game quits.
    if (c.name == "wait") {
      // Counted in double: a long wait must not overflow an int.
      const double frames = std::ceil(double(num(0)) / host.FrameSeconds() - 1e-9);
      for (double f = 0; f < frames && !host.QuitRequested(); ++f) host.Frame();
    } else if (c.name == "frames") {
      long n = 0;
      ParseInt(a[0], n);
      for (long f = 0; f < n && !host.QuitRequested(); ++f) host.Frame();
    } else if (c.name == "click") {
      err = host.Click(a[0]);
    } else if (c.name == "joystick") {
      err = host.Joystick(num(0), num(1));
    } else if (c.name == "focus") {
      err = host.Focus(a[0] == "true");
    } else if (c.name == "online") {
      err = host.Online(a[0] == "true");
    } else if (c.name == "clock") {
      if (!Clock::Move(num(0))) err = "the clock cannot move that far";
    } else if (c.name == "store-fails") {
      Prefs::SimulateFailure(a[0] == "true");  // as on a full disk, until "store-fails false"
    } else if (c.name == "screenshot") {
      err = host.Screenshot(a[0]);
    } else if (c.name == "expect-log") {
      bool found = false;
      for (size_t k = cursor; k < lines.size(); ++k)
        if (lines[k].text.find(a[0]) != std::string::npos) {
          // The next search starts after the match, so expectations must follow the log's order,
          // and two equal expect-log commands need two matching lines.
          cursor = k + 1;
          found = true;
          break;
        }
      if (!found) err = "no log line containing \"" + a[0] + "\"";
    } else if (c.name == "expect-no-log") {
      // Looks from the last expect-log match to the end of the log and leaves the cursor where it
      // is; a line before that match does not count.
      for (size_t k = cursor; k < lines.size(); ++k)
        if (lines[k].text.find(a[0]) != std::string::npos) {
          err = "unexpected log line: \"" + lines[k].text + "\"";
          break;
        }
    } else if (c.name == "expect-active") {
      err = host.ExpectActive(a[0], a[1] == "true");
    } else if (c.name == "expect-text") {
      err = host.ExpectText(a[0], a[1]);
    } else if (c.name == "expect-pref") {
      err = host.ExpectPref(a[0], a[1]);
    } else if (c.name == "expect-near") {
      err = host.ExpectNear(a[0], num(1), num(2), num(3));
    } else if (c.name == "expect-ui") {
      err = host.ExpectUi(a[0], a[1], num(2), num(3));
    } else if (c.name == "expect-quit") {
      if (!host.QuitRequested()) err = "the game has not asked to quit";
    } else if (c.name == "service") {
      // The first two arguments are required; whatever follows them is handed on as a list, which
      // may be empty.
      err = host.Service(a[0], a[1], {a.begin() + 2, a.end()});
    } else if (c.name == "expect-state") {
      err = host.ExpectState(a[0], a[1]);
    } else if (c.name == "restart") {
      // Hands over the index of the command after this one and the count so far, the same two
      // values RunScenario takes to go on.
      err = host.Restart(i + 1, expectations);
    }
    // Added before the error check, but a failed expectation returns just below, so the printed
    // total holds only those that were met.
    expectations += expectationCount(c.name);
    if (!err.empty()) {
      std::fprintf(stderr, "scenario %s:%d: %s: %s\n", s.file.c_str(), c.line, c.name.c_str(), err.c_str());
      return 1;
    }
  }
  std::fprintf(stderr, "scenario passed: %d expectations\n", expectations);
  return 0;
}

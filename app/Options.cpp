/*
 * Turns the command line into an Options record and holds the help text. ParseOptions goes through
 * the arguments once, from left to right: a plain switch sets a flag, every other setting also
 * consumes the argument after it. The first setting that is unknown or has a bad value ends the
 * parse with a message and no Options. Nothing is acted on here; --help, too, is only recorded.
 */
#include "app/Options.h"

#include <charconv>
#include <cmath>

namespace {
// The whole string must be the number: from_chars stops at the first character it cannot use, so
// "12x" leaves ptr short of the end and is refused, though out already holds 12. A value out of
// T's range is refused too, as is "-1" for an unsigned T.
template <class T>
bool Number(const std::string& s, T& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && !s.empty();
}
}  // namespace

const char* UsageText() {
  return "usage: voicepets [--headless] [settings]\n"
         "  --headless              run without a window, on a fixed clock\n"
         "  --data-dir DIR          where the store and voice files live\n"
         "  --cache-dir DIR         where the sound cache lives (else the user's cache folder)\n"
         "  --seed N                seed the random numbers (repeatable runs)\n"
         "  --script FILE           run a scenario (see README)\n"
         "  --seconds S             stop after S seconds\n"
         "  --screenshot FILE.png   save the last frame as a PNG\n"
         "  --audio-out FILE.wav    write what the game plays to a WAV file\n"
         "  --mic-in FILE.wav       feed the microphone from a WAV file\n"
         "  --deny-microphone       answer the microphone permission with no\n"
         "  --offline               report no network\n"
         "  --remote-config SOURCE  remote configuration document (file or URL)\n"
         "  --log-file FILE         also write the log to FILE\n"
         "  --services FILE         script the ad, analytics and online stand-ins (JSON plan)\n"
         "  --memory-mb N           the device's memory size in MiB\n"
         "  --start-scene NAME      headless only: start in this scene\n"
         "  --help                  show this text\n";
}

std::optional<Options> ParseOptions(int argc, char** argv, std::string* error) {
  Options o;
  // Starts at 0 to keep the program name as well; the parse below starts at 1.
  for (int i = 0; i < argc; ++i) o.argv.push_back(argv[i]);
  auto fail = [&](const std::string& what) {
    if (error) *error = what;
    return std::nullopt;
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Moves the outer loop's i onto the value, so the loop's own ++i then steps past it. The next
    // argument is taken as it stands, even when it begins with dashes.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") o.headless = true;
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--offline") o.offline = true;
    else if (a == "--deny-microphone") o.denyMicrophone = true;
    else if (a == "--data-dir" || a == "--cache-dir" || a == "--script" || a == "--screenshot" || a == "--audio-out" ||
             a == "--mic-in" || a == "--remote-config" || a == "--log-file" || a == "--services" ||
             a == "--start-scene") {
      // An empty value is refused because an empty string in Options means the setting was not
      // given.
      if (!value(v) || v.empty()) return fail(a + " needs a value");
      if (a == "--data-dir") o.dataDir = v;
      else if (a == "--cache-dir") o.cacheDir = v;
      else if (a == "--script") o.script = v;
      else if (a == "--screenshot") o.screenshot = v;
      else if (a == "--audio-out") o.audioOut = v;
      else if (a == "--mic-in") o.micIn = v;
      else if (a == "--remote-config") o.remoteConfig = v;
      else if (a == "--services") o.services = v;
      else if (a == "--start-scene") o.startScene = v;
      else o.logFile = v;
    } else if (a == "--seed") {
      uint64_t n;
      if (!value(v) || !Number(v, n)) return fail("--seed needs a whole number");
      o.seed = n;
    } else if (a == "--seconds") {
      double s;
      // from_chars also reads "inf" and "nan", hence isfinite; a negative number would mean no
      // time limit.
      if (!value(v) || !Number(v, s) || !std::isfinite(s) || s < 0) return fail("--seconds needs a number of seconds");
      o.seconds = s;
    } else if (a == "--memory-mb") {
      // 0 is refused because in Options it stands for the machine's own memory size.
      if (!value(v) || !Number(v, o.memoryMb) || o.memoryMb <= 0) return fail("--memory-mb needs a whole number above 0");
    } else if (a == "--resume-at") {
      if (!value(v) || !Number(v, o.resumeAt)) return fail("--resume-at needs a whole number");
    } else if (a == "--resume-expectations") {
      if (!value(v) || !Number(v, o.resumeExpectations)) return fail("--resume-expectations needs a whole number");
    } else {
      return fail("unknown setting \"" + a + "\"");
    }
  }
  // Checked after the loop so that the two settings may come in either order.
  if (!o.startScene.empty() && !o.headless) return fail("--start-scene works only with --headless");
  return o;
}

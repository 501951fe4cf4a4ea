#pragma once
// Scenario files: one command a line, '#' starts a comment. They drive a run as a player
// would and check what happened.
#include <optional>
#include <string>
#include <vector>

struct ScenarioCommand {
  std::string name;               // "wait", "click", "expect-log", ...
  std::vector<std::string> args;  // quoted strings unquoted
  int line = 0;
};

struct Scenario {
  std::string file;
  std::vector<ScenarioCommand> commands;
};

// Reads and checks a scenario; on a bad line, `error` is "FILE:LINE: what is wrong".
std::optional<Scenario> ParseScenario(const std::string& file, const std::string& text, std::string* error);
std::optional<Scenario> LoadScenario(const std::string& file, std::string* error);

// What the runner needs from the running game; the app fills it in.
class ScenarioHost {
 public:
  virtual ~ScenarioHost() = default;
  virtual void Frame() = 0;             // one frame on the run's clock
  virtual double FrameSeconds() const = 0;
  // Each returns an empty string on success, else what went wrong.
  virtual std::string Click(const std::string& object) = 0;
  virtual std::string Joystick(float x, float y) = 0;
  virtual std::string Focus(bool focused) = 0;
  virtual std::string Online(bool online) = 0;
  virtual std::string Screenshot(const std::string& file) = 0;
  virtual std::string ExpectActive(const std::string& object, bool active) = 0;
  virtual std::string ExpectText(const std::string& object, const std::string& text) = 0;
  virtual std::string ExpectPref(const std::string& key, const std::string& value) = 0;
  virtual std::string ExpectNear(const std::string& object, float x, float y, float d) = 0;
  // `what` is "fill" (an Image's fill amount), "alpha" (the combined CanvasGroup alpha), "x" or
  // "y" (the RectTransform's anchored position).
  virtual std::string ExpectUi(const std::string& object, const std::string& what, float value, float tolerance) = 0;
  // Whether the game has asked to quit. Once it has, no further frame runs.
  virtual bool QuitRequested() const = 0;
  // Changes a service stand-in's plan: `service TARGET ACTION [ARGS]`.
  virtual std::string Service(const std::string& target, const std::string& action,
                              const std::vector<std::string>& args) = 0;
  // timeScale NUMBER (within 0.001) or audioPause true|false.
  virtual std::string ExpectState(const std::string& what, const std::string& value) = 0;
  // Quits cleanly and starts again at the given command index; returns only on failure.
  virtual std::string Restart(size_t nextCommand, int expectationsSoFar) = 0;
};

// Runs the scenario from command `first`; returns the exit status (0 passed, 1 failed).
// Messages go to standard error: "scenario FILE:LINE: ..." or "scenario passed: N expectations".
int RunScenario(const Scenario& s, ScenarioHost& host, size_t first = 0, int expectationsSoFar = 0);

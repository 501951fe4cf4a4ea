/*
 * Opens the window and runs the game in it, either led by a scenario or frame by frame until an
 * end condition holds, then takes the closing screenshot. WindowHost lends the scenario the
 * window's frames and picture and inherits the input and checks.
 */
#include "app/Window.h"

#include <cstdio>

#include "app/ScenarioHost.h"
#include "engine/backend/sdl/Window.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace {
// A scenario in the window: the window's frames on the real clock, its picture for screenshots.
class WindowHost : public HeadlessHost {
 public:
  // The 1/60 is only what FrameSeconds reports; Frame here leaves the timing to the window.
  WindowHost(const Options& o, SdlWindow& w) : HeadlessHost(o, 1.0 / 60.0), window_(w) {}
  void Frame() override { window_.Frame(); }
  std::string Screenshot(const std::string& file) override { return window_.Screenshot(file); }

 private:
  SdlWindow& window_;
};
}  // namespace

int RunWindow(const Options& o) {
  SdlWindow::Settings settings;
  settings.microphone = o.micIn.empty();  // --mic-in keeps its file
  std::string error;
  auto window = SdlWindow::Open(settings, &error);
  if (!window) {
    std::fprintf(stderr, "voicepets: %s; run with --headless\n", error.c_str());
    return 1;
  }
  int status = 0;
  if (!o.script.empty()) {
    auto scenario = LoadScenario(o.script, &error);
    if (!scenario) {
      std::fprintf(stderr, "scenario %s\n", error.c_str());
      return 1;
    }
    WindowHost host(o, *window);
    status = RunScenario(*scenario, host, o.resumeAt, o.resumeExpectations);
  } else {
    // Negative seconds mean no limit. The 1e-9 counts a time just short of the limit through
    // rounding as reached, which saves an extra frame.
    while (!window->closed() && !Engine::Get().quitRequested() &&
           (o.seconds < 0 || Time::realtimeSinceStartup + 1e-9 < o.seconds))
      window->Frame();
  }
  if (!o.screenshot.empty()) {
    std::string err = window->Screenshot(o.screenshot);
    if (!err.empty()) {
      std::fprintf(stderr, "voicepets: screenshot: %s\n", err.c_str());
      // A failed screenshot fails a run that had passed; a failure already noted stands.
      if (status == 0) status = 1;
    }
  }
  return status;
}

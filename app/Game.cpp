#include "app/Game.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/Scenario.h"
#include "app/ScenarioHost.h"
#include "app/Window.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Microphone.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/device/Application.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/UiDraw.h"
#include "scenes/Scenes.h"
#include "services/online/RemoteConfig.h"

namespace {

constexpr double kHeadlessStep = 1.0 / 60.0;

// What the mixer played, for --audio-out; written when the run ends.
std::unique_ptr<WavRecorder> audioOut;

// Everything a run sets up before its first frame.
bool StartUp(const Options& o) {
  if (!o.logFile.empty() && !Log::OpenFile(o.logFile))
    std::fprintf(stderr, "voicepets: the log file %s cannot be opened\n", o.logFile.c_str());
  if (!o.dataDir.empty()) DataFolder::SetOverride(o.dataDir);
  std::string folder = DataFolder::Path();
  if (folder.empty()) {
    std::fprintf(stderr, "voicepets: no data folder can be made\n");
    return false;
  }
  Prefs::Open(folder + "/prefs.db");
  if (o.seed) Random::InitState(*o.seed);
  Application::SetOnline(!o.offline);
  online::RemoteConfigService::Instance().SetSource(o.remoteConfig);
  if (o.denyMicrophone) Permission::Configure(false, false);
  if (!o.micIn.empty()) {
    std::string err;
    auto mic = MakeFileMicrophone(o.micIn, &err);
    if (!mic) {
      std::fprintf(stderr, "voicepets: --mic-in %s\n", err.c_str());
      return false;
    }
    Microphone::SetInput(std::move(mic));
  }
  if (!o.audioOut.empty()) {
    audioOut = std::make_unique<WavRecorder>(AudioSystem::kChannels, AudioSystem::kRate);
    AudioSystem::Get().AddOutput([](const float* s, int frames) { audioOut->Append(s, frames); });
  }
  UiDraw::Install();  // the interface in the window and in offscreen frames (screenshots)
  RegisterScenes();
  Engine::Get().LoadScene(0);
  return true;
}

int RunHeadless(const Options& o) {
  HeadlessHost host(o, kHeadlessStep);
  int status = 0;
  if (!o.script.empty()) {
    std::string error;
    auto scenario = LoadScenario(o.script, &error);
    if (!scenario) {
      std::fprintf(stderr, "scenario %s\n", error.c_str());
      return 1;
    }
    status = RunScenario(*scenario, host, o.resumeAt, o.resumeExpectations);
  } else {
    while (!Engine::Get().quitRequested() && (o.seconds < 0 || Time::realtimeSinceStartup + 1e-9 < o.seconds))
      host.Frame();
  }
  if (!o.screenshot.empty()) {
    std::string err = host.Screenshot(o.screenshot);
    if (!err.empty()) {
      std::fprintf(stderr, "voicepets: screenshot: %s\n", err.c_str());
      if (status == 0) status = 1;
    }
  }
  return status;
}

}  // namespace

void ShutDown(const Options& o) {
  if (audioOut && !audioOut->WriteFile(o.audioOut))
    std::fprintf(stderr, "voicepets: --audio-out %s cannot be written\n", o.audioOut.c_str());
  Prefs::Save();
  Engine::Reset();
  Prefs::Close();
  Log::CloseFile();
}

int RunGame(const Options& o) {
  if (!StartUp(o)) return 1;
  int status = o.headless ? RunHeadless(o) : RunWindow(o);
  ShutDown(o);
  return status;
}

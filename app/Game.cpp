#include "app/Game.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "Scripts/VoiceRecorderManager.h"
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
#include "engine/device/Clock.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Files.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/UiDraw.h"
#include "scenes/AdsManagerObject.h"
#include "scenes/Scenes.h"
#include "scenes/Sounds.h"
#include "services/core/Plan.h"
#include "services/online/RemoteConfig.h"

namespace {

constexpr double kHeadlessStep = 1.0 / 60.0;

// What the mixer played, for --audio-out; written when the run ends.
std::unique_ptr<WavRecorder> audioOut;

// The first scene, or with --start-scene the named one after the persistent objects that the
// first scene would have built.
bool StartScene(const Options& o) {
  Engine& e = Engine::Get();
  if (o.startScene.empty() || o.startScene == "Splash") return e.LoadScene(0);  // it builds them itself
  if (!e.LoadScene(o.startScene)) {
    std::fprintf(stderr, "voicepets: --start-scene: no scene named \"%s\"\n", o.startScene.c_str());
    return false;
  }
  e.BeginBuild();
  BuildPersistentObjects();
  e.EndBuild();
  return true;
}

// Whether `path` can be written, without changing it: it is opened for writing, and removed
// again when it was made for the test.
bool Writable(const std::string& path, std::string& err) {
  const bool existed = ::access(path.c_str(), F_OK) == 0;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    err = std::strerror(errno);
    return false;
  }
  ::close(fd);
  if (!existed) ::unlink(path.c_str());
  return true;
}

// A file of the data folder that the game writes whole, under a temporary name first: the
// remote configuration's copy, the consent answer, a stored value kept aside
// ("<key>.unreadable-<n>.json"), and the sound cache that older builds kept there. (The voices'
// own are the recorder's.)
bool WrittenWhole(const std::string& name) {
  if (name == "remote-config.json" || name == "consent.json" || name == "sounds.cache") return true;
  constexpr std::string_view kAside = ".unreadable-", kJson = ".json";
  const size_t at = name.find(kAside);
  if (at == 0 || at == std::string::npos || !name.ends_with(kJson)) return false;
  const std::string_view n = std::string_view(name).substr(at + kAside.size(), name.size() - at - kAside.size() - kJson.size());
  return !n.empty() && n.find_first_not_of("0123456789") == std::string_view::npos;
}

// What a start or a save that was cut short (the game killed, the machine off) left: the
// temporary files of files written whole. In the data folder no other game can be writing
// (it is locked); the cache folder may be shared, and a temporary file another game is
// writing there is held locked by it and stays.
void RemoveLeftovers(const std::string& folder, const std::function<bool(const std::string&)>& ours) {
  if (folder.empty()) return;
  for (const Files::Leftover& left : Files::RemoveLeftovers(folder, ours)) {
    if (left.removed)
      Log::Info("Removed a file left unfinished: " + folder + "/" + left.name);
    else
      Log::Warning("A file left unfinished cannot be removed: " + left.error);
  }
}

// The sounds are made once and read by later starts (making the music takes longer than the
// rest of a start), from the cache folder: what the game can make again is no part of the
// player's data. Older builds kept the file in the data folder; it is removed there.
void KeepSoundsInTheCache(const std::string& dataFolder) {
  const std::string cache = CacheFolder::Path();
  Sounds::KeepIn(cache.empty() ? std::string() : cache + "/sounds.cache");
  const std::string old = dataFolder + "/sounds.cache";
  std::error_code ec;
  if (!Files::Exists(old) || (!cache.empty() && std::filesystem::equivalent(dataFolder, cache, ec))) return;
  std::string err;
  if (Files::Remove(old, &err))
    Log::Info("Removed the sound cache an older build kept in the data folder: " + old);
  else
    Log::Warning("The sound cache an older build kept in the data folder cannot be removed: " + err);
}

// Everything a run sets up before its first frame; 0, or the exit status when it cannot start:
// 2 for a setting that cannot work, 1 when the saved game cannot be used.
int StartUp(const Options& o) {
  if (!o.logFile.empty() && !Log::OpenFile(o.logFile))
    std::fprintf(stderr, "voicepets: the log file %s cannot be opened\n", o.logFile.c_str());
  std::string err;
  // A subject of the plan that is no format of a network must be one of the game's ad units.
  for (const char* network : {"mediation", "admob"}) services::Plan::Get().SetAdUnits(network, AdUnitIds(network));
  if (!o.services.empty() && !services::Plan::Get().LoadFile(o.services, &err)) {
    std::fprintf(stderr, "voicepets: --services %s\n", err.c_str());
    return 2;
  }
  if (!o.dataDir.empty()) {
    if (!Files::CreateDirectories(o.dataDir, &err)) {
      std::fprintf(stderr, "voicepets: --data-dir %s cannot be a folder: %s\n", o.dataDir.c_str(), err.c_str());
      return 2;
    }
    DataFolder::SetOverride(o.dataDir);
  }
  if (!o.cacheDir.empty()) {
    if (!Files::CreateDirectories(o.cacheDir, &err)) {
      std::fprintf(stderr, "voicepets: --cache-dir %s cannot be a folder: %s\n", o.cacheDir.c_str(), err.c_str());
      return 2;
    }
    CacheFolder::SetOverride(o.cacheDir);
  }
  if (!o.audioOut.empty() && !Writable(o.audioOut, err)) {
    std::fprintf(stderr, "voicepets: --audio-out %s cannot be written: %s\n", o.audioOut.c_str(), err.c_str());
    return 2;
  }
  std::string folder = DataFolder::Path();
  if (!Files::CreateDirectories(folder, &err)) {
    std::fprintf(stderr, "voicepets: no data folder can be made: %s\n", err.c_str());
    return 1;
  }
  // Two games on one folder would each overwrite what the other saved.
  if (!DataFolder::Lock(folder, &err)) {
    std::fprintf(stderr, "voicepets: %s; only one game can run on a data folder at a time\n", err.c_str());
    return 1;
  }
  // A game started on a store it cannot use would show a new game and then save over the
  // real one.
  if (!Prefs::Open(folder + "/prefs.db")) {
    std::fprintf(stderr, "voicepets: the saved game in %s cannot be used (see the log above); stopping so that "
                 "nothing of it is lost\n", folder.c_str());
    DataFolder::Unlock();
    return 1;
  }
  RemoveLeftovers(folder, WrittenWhole);
  VoiceRecorderManager::RemoveUnfinishedVoiceFiles();
  RemoveLeftovers(CacheFolder::Path(), [](const std::string& name) { return name == "sounds.cache"; });
  KeepSoundsInTheCache(folder);
  if (o.seed) Random::InitState(*o.seed);
  Application::SetOnline(!o.offline);
  // The window reads the system's clock; a headless run starts at a fixed instant, so it repeats.
  if (o.headless) {
    Clock::UseFixedStart();
  } else {
    Clock::UseSystemClock();
  }
  if (o.memoryMb > 0) Application::SetSystemMemorySize(o.memoryMb);
  online::RemoteConfigService::Instance().SetSource(o.remoteConfig);
  if (o.denyMicrophone) Permission::Configure(false, false);
  if (!o.micIn.empty()) {
    std::string err;
    auto mic = MakeFileMicrophone(o.micIn, &err);
    if (!mic) {
      std::fprintf(stderr, "voicepets: --mic-in %s\n", err.c_str());
      return 1;
    }
    Microphone::SetInput(std::move(mic));
  }
  if (!o.audioOut.empty()) {
    audioOut = std::make_unique<WavRecorder>(AudioSystem::kChannels, AudioSystem::kRate);
    AudioSystem::Get().AddOutput([](const float* s, int frames) { audioOut->Append(s, frames); });
  }
  UiDraw::Install();  // the interface in the window and in offscreen frames (screenshots)
  RegisterScenes();
  if (!StartScene(o)) {
    Prefs::Close();
    DataFolder::Unlock();
    return 2;
  }
  return 0;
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

bool ShutDown(const Options& o) {
  bool ok = true;
  if (audioOut && !audioOut->WriteFile(o.audioOut)) {
    std::fprintf(stderr, "voicepets: --audio-out %s cannot be written\n", o.audioOut.c_str());
    ok = false;
  }
  Prefs::Save();
  Engine::Reset();
  Prefs::Close();
  DataFolder::Unlock();
  Log::CloseFile();
  return ok;
}

int RunGame(const Options& o) {
  Log::KeepLines(!o.script.empty());  // a scenario's expectations read back the whole log
  if (int status = StartUp(o)) {
    Log::CloseFile();
    return status;
  }
  int status = o.headless ? RunHeadless(o) : RunWindow(o);
  if (!ShutDown(o) && status == 0) status = 1;
  return status;
}

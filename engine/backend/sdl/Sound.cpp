/*
 * Connects the engine's audio to SDL through queues instead of callbacks. For output, AudioSystem
 * hands mixed blocks to a lambda that calls Queue, which tops up or drops to hold the delay within
 * bounds. For capture, SdlMicrophone lets SDL collect samples and Read takes what has arrived.
 * Both sides start SDL's audio system through StartAudio, and a successful start is paired with
 * one SDL_QuitSubSystem.
 */
#include "engine/backend/sdl/Sound.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"

namespace {
constexpr int kBlockFrames = 1024;
// What is kept waiting in the queue: a little against late frames, never much (latency).
constexpr Uint32 kCushionFrames = AudioSystem::kRate / 20;
constexpr Uint32 kMaxQueuedFrames = AudioSystem::kRate / 4;
constexpr Uint32 kFrameBytes = sizeof(float) * AudioSystem::kChannels;

// SDL's audio system, started for as long as someone uses it.
bool StartAudio(const char* who) {
  // SDL counts these starts, so the microphone and the output can each quit without silencing the
  // other.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) return true;
  Log::Warning(std::string(who) + ": no sound system (" + SDL_GetError() + ")");
  return false;
}

// Must be built only after StartAudio has succeeded, because the destructor gives that start back.
class SdlMicrophone : public MicrophoneInput {
 public:
  ~SdlMicrophone() override {
    Close();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  std::vector<std::string> Devices() override {
    std::vector<std::string> names;
    int n = SDL_GetNumAudioDevices(1);
    for (int i = 0; i < n; ++i)
      if (const char* name = SDL_GetAudioDeviceName(i, 1)) names.push_back(name);
    return names;
  }
  bool Open(const std::string& device, int frequency) override {
    Close();
    auto names = Devices();
    if (names.empty()) return false;
    // The device asked for when it is there, else the first one.
    const std::string& name = std::find(names.begin(), names.end(), device) != names.end() ? device : names[0];
    SDL_AudioSpec want{}, have{};
    want.freq = frequency;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = kBlockFrames;
    // Leaving want.callback null selects SDL's queue mode, which SDL_DequeueAudio in Read depends
    // on.
    dev_ = SDL_OpenAudioDevice(name.c_str(), 1, &want, &have, 0);  // SDL converts to what we asked
    if (!dev_) {
      Log::Warning("Microphone: " + name + " cannot be opened (" + SDL_GetError() + ")");
      return false;
    }
    // SDL opens devices paused; nothing is captured until this call.
    SDL_PauseAudioDevice(dev_, 0);
    return true;
  }
  int Read(float* out, int frames) override {
    if (!dev_ || frames <= 0) return 0;
    // May return fewer frames than asked, or 0, without waiting. The capture is mono, so one float
    // is one frame.
    return int(SDL_DequeueAudio(dev_, out, Uint32(frames) * sizeof(float)) / sizeof(float));
  }
  void Close() override {
    if (dev_) SDL_CloseAudioDevice(dev_);
    dev_ = 0;
  }
  bool ClockDriven() const override { return false; }

 private:
  SDL_AudioDeviceID dev_ = 0;
};
}  // namespace

std::unique_ptr<SdlSoundOutput> SdlSoundOutput::Open() {
  if (!StartAudio("Sound")) return nullptr;
  SDL_AudioSpec want{}, have{};
  want.freq = AudioSystem::kRate;
  want.format = AUDIO_F32SYS;
  want.channels = AudioSystem::kChannels;
  want.samples = kBlockFrames;
  SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!dev) {
    Log::Warning(std::string("Sound: no output device (") + SDL_GetError() + "); the game plays silent");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<SdlSoundOutput> out(new SdlSoundOutput(dev));
  SdlSoundOutput* self = out.get();
  // The raw pointer stays good when the unique_ptr is moved, and the destructor removes this
  // output before the object goes.
  out->output_ = AudioSystem::Get().AddOutput([self](const float* s, int frames) { self->Queue(s, frames); });
  SDL_PauseAudioDevice(dev, 0);
  return out;
}

SdlSoundOutput::SdlSoundOutput(unsigned device) : device_(device) {}

// The output is removed first, so no block can reach Queue once the device is closed.
SdlSoundOutput::~SdlSoundOutput() {
  AudioSystem::Get().RemoveOutput(output_);
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlSoundOutput::Queue(const float* samples, int frames) {
  if (!samples || frames <= 0) return;
  Uint32 queued = SDL_GetQueuedAudioSize(device_) / kFrameBytes;
  // The whole block is dropped, which caps the delay at a quarter of a second.
  if (queued + Uint32(frames) > kMaxQueuedFrames) return;  // the card plays slower than the clock: drop
  // The 50 ms of silence goes in ahead of the block, so a slightly late next frame does not empty
  // the queue again.
  if (queued == 0) {  // ran dry: start again with a cushion of silence
    std::vector<float> silence(size_t(kCushionFrames) * AudioSystem::kChannels, 0.f);
    SDL_QueueAudio(device_, silence.data(), Uint32(silence.size() * sizeof(float)));
  }
  SDL_QueueAudio(device_, samples, Uint32(frames) * kFrameBytes);
}

std::unique_ptr<MicrophoneInput> MakeSdlMicrophone() {
  if (!StartAudio("Microphone")) return nullptr;
  auto mic = std::make_unique<SdlMicrophone>();
  auto names = mic->Devices();
  if (names.empty()) {
    Log::Warning("Microphone: no capture device; recording is not available");
    return nullptr;  // its destructor lets go of the sound system
  }
  Log::Info("Microphone: " + names[0]);
  return mic;
}

#pragma once
// The window's sound: the mixer played on the sound card through SDL's audio queue, and the
// microphone captured from the first capture device. SDL's types stay in the .cpp.
#include <memory>

#include "engine/audio/Microphone.h"

// Plays every block the mixer hands its outputs while it lives.
class SdlSoundOutput {
 public:
  // nullptr when no sound device can be opened (logged in one line); the game then runs silent.
  static std::unique_ptr<SdlSoundOutput> Open();
  ~SdlSoundOutput();
  SdlSoundOutput(const SdlSoundOutput&) = delete;
  SdlSoundOutput& operator=(const SdlSoundOutput&) = delete;

 private:
  explicit SdlSoundOutput(unsigned device);
  void Queue(const float* samples, int frames);
  unsigned device_;
  int output_ = 0;
};

// A real-time microphone over SDL audio capture, or nullptr when there is no capture device
// (logged in one line). It holds SDL's audio system open while it lives.
std::unique_ptr<MicrophoneInput> MakeSdlMicrophone();

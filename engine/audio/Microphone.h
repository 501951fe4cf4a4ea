#pragma once
// Microphone capture into a clip that fills in real time. Where the sound comes from is the
// platform's choice: the sound card in the window, a WAV file or a tone in headless runs.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

// Delivers captured mono samples at the rate asked for in Open.
class MicrophoneInput {
 public:
  virtual ~MicrophoneInput() = default;
  virtual std::vector<std::string> Devices() = 0;
  virtual bool Open(const std::string& device, int frequency) = 0;
  // Real-time sources hand over what they have; clock-driven ones fill exactly `frames`.
  virtual int Read(float* out, int frames) = 0;
  virtual void Close() = 0;
  virtual bool ClockDriven() const { return true; }
};

// A headless microphone: a WAV file's samples (mono mix, resampled), then silence; or a tone.
std::unique_ptr<MicrophoneInput> MakeFileMicrophone(const std::string& wavPath, std::string* error);
std::unique_ptr<MicrophoneInput> MakeToneMicrophone(float hz = 440.f);

class Microphone {
 public:
  static std::vector<std::string> devices();
  // Starts a capture into a new mono clip of lengthSec * frequency frames; nullptr when no
  // device can capture, or (with a warning) when lengthSec is outside 1..3600 or frequency
  // outside 1..kWavMaxFrequency. Without loop the capture stops by itself when the clip is full.
  static ClipRef Start(const std::string& device, bool loop, int lengthSec, int frequency);
  static int GetPosition(const std::string& device);  // frames captured into the clip; 0 when not capturing
  static bool IsRecording(const std::string& device);
  static void End(const std::string& device);

  static void SetInput(std::unique_ptr<MicrophoneInput> in);  // nullptr: no microphone at all
  static void Update(double realSeconds);                    // the platform's frame hook
  static void Reset();
};

// Runtime permissions, as a phone asks for them. Granted on the desktop unless denied by a setting.
class Permission {
 public:
  static constexpr const char* Microphone = "android.permission.RECORD_AUDIO";
  static bool HasUserAuthorizedPermission(const std::string& permission);
  // Answers on a later frame (a dialog on a phone); not awaited by the caller.
  static void RequestUserPermission(const std::string& permission);
  // Whether it is granted now, and what the next requests answer.
  static void Configure(bool grantedNow, bool grantRequests);
  static void Reset();  // granted, as on the desktop
  static int RequestCount();
};

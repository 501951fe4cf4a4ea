/*
 * Records from a replaceable input into a clip, and answers permission requests from configured
 * values. Start opens the input and hands out the clip at once; Update then fills it a little on
 * each engine frame until it is full or End is called. One shared state holds the input, the
 * single capture and the permission answers, so starting a new capture ends the one before.
 */
#include "engine/audio/Microphone.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Wav.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Time.h"
#include "engine/storage/ClipLoader.h"

namespace {

// Plays a file's samples as if they were captured, mixed down to mono by averaging the channels.
// Past the file's end it gives silence instead of a short read, so the capture goes on.
class FileMicrophone : public MicrophoneInput {
 public:
  explicit FileMicrophone(ClipRef c) : clip_(std::move(c)) {}
  std::vector<std::string> Devices() override { return {"File microphone"}; }
  bool Open(const std::string&, int frequency) override {
    rate_ = frequency;
    pos_ = 0;
    return true;
  }
  int Read(float* out, int frames) override {
    const int ch = clip_->channels();
    const auto& s = clip_->samples();
    const double ratio = double(clip_->frequency()) / rate_;
    for (int i = 0; i < frames; ++i) {
      // Takes the source frame at or just before the wanted time, without interpolation. A 44100
      // Hz file captured at 22050 Hz has ratio 2, so output frame 3 reads source frame 6.
      long src = long(std::floor(pos_ * ratio));
      float v = 0;
      if (src < clip_->frames()) {
        for (int c = 0; c < ch; ++c) v += s[size_t(src) * size_t(ch) + size_t(c)];
        v /= float(ch);
      }
      out[i] = v;
      ++pos_;
    }
    return frames;
  }
  void Close() override {}

 private:
  ClipRef clip_;
  int rate_ = 44100;
  long pos_ = 0;
};

class ToneMicrophone : public MicrophoneInput {
 public:
  explicit ToneMicrophone(float hz) : hz_(hz) {}
  std::vector<std::string> Devices() override { return {"Tone microphone"}; }
  bool Open(const std::string&, int frequency) override {
    rate_ = frequency;
    n_ = 0;
    return true;
  }
  int Read(float* out, int frames) override {
    // The counter runs on between reads, which keeps the wave unbroken where blocks meet.
    for (int i = 0; i < frames; ++i, ++n_) out[i] = 0.3f * std::sin(2.f * 3.14159265f * hz_ * float(n_) / float(rate_));
    return frames;
  }
  void Close() override {}

 private:
  float hz_;
  int rate_ = 44100;
  long n_ = 0;
};

struct Capture {
  ClipRef clip;
  bool loop = false;
  bool recording = false;
  int position = 0;
  double owed = 0;  // frames due by the clock, not yet read
};

struct MicState {
  std::unique_ptr<MicrophoneInput> input = MakeToneMicrophone();
  Capture capture;
  bool granted = true;
  bool policy = true;
  int requests = 0;
};
MicState& M() {
  static MicState m;
  return m;
}

struct MicSystem : EngineSystem {
  void PlatformEvents() override { Microphone::Update(Time::unscaledDeltaTime); }
  void Reset() override { Microphone::Reset(); }
};
// Hooks the microphone into the engine's frame once; the system is static because the engine keeps
// its address.
void EnsureSystem() {
  static MicSystem sys;
  static bool added = false;
  if (!added) {
    Engine::Get().AddSystem(&sys);
    added = true;
  }
}
}  // namespace

std::unique_ptr<MicrophoneInput> MakeFileMicrophone(const std::string& path, std::string* error) {
  ClipRef clip = WavReadFile(path, "mic-in", error);
  if (!clip) return nullptr;
  return std::make_unique<FileMicrophone>(clip);
}

std::unique_ptr<MicrophoneInput> MakeToneMicrophone(float hz) { return std::make_unique<ToneMicrophone>(hz); }

std::vector<std::string> Microphone::devices() {
  return M().input ? M().input->Devices() : std::vector<std::string>{};
}

ClipRef Microphone::Start(const std::string& device, bool loop, int lengthSec, int frequency) {
  EnsureSystem();
  auto& m = M();
  if (!m.input || m.input->Devices().empty()) {
    Log::Warning("Microphone: no capture device");
    return nullptr;
  }
  // Checked before the running capture is ended, so a request refused here leaves that one going.
  if (lengthSec <= 0 || lengthSec > 3600 || frequency <= 0 || frequency > kWavMaxFrequency) {
    Log::Warning("Microphone: a capture needs a length of 1 to 3600 seconds and a frequency of 1 to " +
                 std::to_string(kWavMaxFrequency));
    return nullptr;
  }
  if (m.capture.recording) End(device);
  if (!m.input->Open(device, frequency)) {
    Log::Warning("Microphone: the device " + device + " cannot be opened");
    return nullptr;
  }
  // Clears the position and owed frames of the previous capture, which would otherwise shift the
  // start of this one.
  m.capture = {};
  m.capture.clip = AudioClip::Create("Microphone", lengthSec * frequency, 1, frequency);
  if (!m.capture.clip) return nullptr;
  m.capture.loop = loop;
  m.capture.recording = true;
  return m.capture.clip;
}

void Microphone::Update(double realSeconds) {
  auto& c = M().capture;
  if (!c.recording || !M().input) return;
  const int total = c.clip->frames();
  // The fraction is carried over: at 16000 Hz a frame of 1/60 s owes about 266.67, so 266 are read
  // and the rest waits. An input without a clock is asked for up to a whole clip instead.
  if (M().input->ClockDriven()) c.owed += realSeconds * c.clip->frequency();
  int want = M().input->ClockDriven() ? int(c.owed) : total;
  std::vector<float> buf;
  // A full clip wraps or, without loop, ends the capture, as on the phone. Also checked first:
  // the game may have shortened the clip since the last frame.
  auto atEnd = [&] {
    if (c.position < total) return false;
    // Without the length test, a looping clip shortened to nothing would wrap forever in the loop
    // below.
    if (c.loop && total > 0) {
      c.position = 0;
    } else {
      c.recording = false;
      M().input->Close();
    }
    return true;
  };
  while (c.recording && want > 0) {
    if (atEnd()) continue;
    // Never reads past the clip's end, so a block that would wrap is split into two reads.
    int n = std::min(want, total - c.position);
    buf.resize(size_t(n));
    int got = M().input->Read(buf.data(), n);
    // An input with nothing to give ends this update; its owed frames stay for the next one.
    if (got <= 0) break;
    c.clip->SetData(buf.data(), size_t(got), c.position);
    c.position += got;
    want -= got;
    if (M().input->ClockDriven()) c.owed -= got;
    // Checked again at once, so a clip just filled wraps or stops now and not an update later.
    atEnd();
  }
}

// Gives 0 once recording has stopped, also after a clip filled up without loop.
int Microphone::GetPosition(const std::string&) { return M().capture.recording ? M().capture.position : 0; }
bool Microphone::IsRecording(const std::string&) { return M().capture.recording; }

void Microphone::End(const std::string&) {
  auto& c = M().capture;
  if (!c.recording) return;
  c.recording = false;
  if (M().input) M().input->Close();
}

void Microphone::SetInput(std::unique_ptr<MicrophoneInput> in) {
  // Ends the capture first, so that Close reaches the old input before it is destroyed.
  End("");
  M().input = std::move(in);
}

void Microphone::Reset() {
  End("");
  M().capture = {};
}

bool Permission::HasUserAuthorizedPermission(const std::string& p) {
  return p == Microphone ? M().granted : true;
}

void Permission::RequestUserPermission(const std::string& p) {
  ++M().requests;
  if (p != Microphone) return;
  // The answer is fixed at the time of the request; a later Configure does not change one already
  // posted.
  bool answer = M().policy;
  // The answer comes on a later frame, as a dialog's would.
  MainThread::Post([answer] { M().granted = answer; });
}

void Permission::Configure(bool grantedNow, bool grantRequests) {
  M().granted = grantedNow;
  M().policy = grantRequests;
}
void Permission::Reset() {
  M().granted = true;
  M().policy = true;
  M().requests = 0;
}
int Permission::RequestCount() { return M().requests; }

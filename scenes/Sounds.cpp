#include "scenes/Sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <future>
#include <optional>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/storage/BuildCache.h"

namespace {

constexpr int kRate = 44100;
constexpr double kTau = 6.283185307179586;

double Midi(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// A sound's samples; none for a name that is no sound.
using Samples = std::optional<std::vector<float>>;

// A mono buffer that notes are mixed into. With `wrap`, what runs past the end comes back at the
// start, so a loop has no seam.
struct Buffer {
  std::vector<float> samples;
  bool wrap = false;
  explicit Buffer(double seconds, bool loop = false) : samples(size_t(std::lround(seconds * kRate)), 0.f), wrap(loop) {}

  // Adds samples one after another from sample `first` on: past the end they are dropped, or
  // with `wrap` they come back at the start.
  struct Cursor {
    std::vector<float>& s;
    long i;
    bool wrap;
    Cursor(std::vector<float>& samples, long first, bool loop) : s(samples), i(first), wrap(loop) {
      const long n = long(s.size());
      if (wrap && n > 0) i = ((i % n) + n) % n;
    }
    void Add(float v) {
      const long n = long(s.size());
      if (wrap) {
        s[size_t(i)] += v;
        if (++i == n) i = 0;
      } else {
        if (i >= 0 && i < n) s[size_t(i)] += v;
        ++i;
      }
    }
  };

  // A tone gliding from f0 to f1, with a short attack and an exponential fade; `bright` adds a
  // soft second and third harmonic. The oscillator turns a unit phasor and the fade is a running
  // product, so a sample costs a few multiplications (the loops are made while a scene builds).
  void Tone(double start, double length, double f0, double f1, float amp, double decay, float bright = 0.3f) {
    const long first = std::lround(start * kRate), count = std::lround(length * kRate);
    const double attack = std::min(0.006, length / 4);
    const long attackEnd = std::lround(attack * kRate), tailStart = count - std::lround(0.01 * kRate);
    const double fade = std::exp(-1.0 / (decay * kRate));
    const bool glide = f0 != f1;
    double c = 1, s = 0, env = 1;               // cos and sin of the phase; the fade so far
    double cw = std::cos(kTau * f0 / kRate), sw = std::sin(kTau * f0 / kRate);  // one step's turn
    if (samples.empty()) return;
    Cursor out(samples, first, wrap);
    for (long k = 0; k < count; ++k) {
      const double t = double(k) / kRate;
      if (glide) {
        const double w = kTau * (f0 + (f1 - f0) * (t / length)) / kRate;
        cw = std::cos(w);
        sw = std::sin(w);
      }
      const double nc = c * cw - s * sw;
      s = s * cw + c * sw;
      c = nc;
      if ((k & 1023) == 0) {  // keep the phasor on the unit circle
        const double r = 1 / std::sqrt(c * c + s * s);
        c *= r;
        s *= r;
      }
      double level = k < attackEnd ? t / attack : (env *= fade);
      if (k >= tailStart) level *= double(count - k) / double(count - tailStart);  // no click at the end
      const double wave = s + bright * 0.5 * (2 * s * c) + bright * 0.25 * (3 * s - 4 * s * s * s);
      out.Add(float(amp * level * wave));
    }
  }
  void Note(double start, double length, double midi, float amp, double decay, float bright = 0.3f) {
    Tone(start, length, Midi(midi), Midi(midi), amp, decay, bright);
  }

  // A soft noise burst (a small generator of its own, so the game's random sequence is untouched).
  void Noise(double start, double length, float amp, double decay) {
    uint32_t x = 0x9E3779B9u;
    const long first = std::lround(start * kRate), count = std::lround(length * kRate);
    float low = 0;
    if (samples.empty()) return;
    Cursor out(samples, first, wrap);
    for (long k = 0; k < count; ++k) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      const float white = float(x) / 2147483648.f - 1.f;
      low += 0.2f * (white - low);  // a gentle low-pass
      const double t = double(k) / kRate;
      out.Add(float(amp * std::exp(-t / decay) * low));
    }
  }

  Samples Clip() {
    float peak = 0;
    for (float v : samples) peak = std::max(peak, std::fabs(v));
    if (peak > 0.9f)
      for (float& v : samples) v *= 0.9f / peak;
    return std::move(samples);
  }
};

// A loop of four bars: a bass on beats one and three, a soft chord per bar and an eighth-note
// melody (negative entries are rests).
struct Song {
  double bpm;
  int chords[4][3];    // midi notes of each bar's chord
  int melody[32];      // eighth notes over the four bars
};

Samples Music(const Song& song) {
  const double beat = 60.0 / song.bpm, bar = 4 * beat;
  // Each bar's notes (its chord, its bass and its eighths of melody) are mixed on a thread of
  // their own into a loop of the whole length; the four loops are added up.
  auto barNotes = [&song, beat, bar](int i) {
    Buffer b(4 * bar, true);
    const double at = i * bar;
    for (int n : song.chords[i]) b.Note(at, bar, n, 0.045f, bar * 0.6, 0.1f);
    const int root = song.chords[i][0] - 12;
    b.Note(at, beat * 1.8, root, 0.2f, beat * 0.7, 0.5f);
    b.Note(at + 2 * beat, beat * 1.8, root, 0.16f, beat * 0.7, 0.5f);
    for (int k = 8 * i; k < 8 * i + 8; ++k)
      if (song.melody[k] >= 0) b.Note(k * beat / 2, beat * 0.9, song.melody[k], 0.13f, beat * 0.35, 0.45f);
    return std::move(b.samples);
  };
  std::future<std::vector<float>> others[3];
  for (int i = 1; i < 4; ++i) others[i - 1] = std::async(std::launch::async, barNotes, i);
  Buffer b(4 * bar, true);
  b.samples = barNotes(0);
  for (auto& f : others) {
    const std::vector<float> part = f.get();
    for (size_t k = 0; k < b.samples.size() && k < part.size(); ++k) b.samples[k] += part[k];
  }
  return b.Clip();
}

Samples Make(const std::string& name) {
  if (name == "MusicGameplay") {  // C G Am F, bouncy
    return Music({120, {{60, 64, 67}, {55, 59, 62}, {57, 60, 64}, {53, 57, 60}},
                        {72, -1, 76, 79, 76, -1, 74, 72, 74, -1, 79, 74, 71, -1, 74, -1,
                         72, 76, 81, -1, 79, 76, 72, -1, 77, -1, 76, 74, 72, -1, -1, -1}});
  }
  if (name == "MusicMenu") {  // F Dm Bb C, easy-going
    return Music({100, {{65, 69, 72}, {62, 65, 69}, {58, 62, 65}, {60, 64, 67}},
                        {77, -1, 76, 77, 81, -1, 77, -1, 74, -1, 77, 74, 69, -1, -1, -1,
                         70, -1, 74, 77, 79, -1, 77, 74, 72, -1, 76, 79, 77, -1, -1, -1}});
  }
  if (name == "MusicSplash") {  // G Em C D, calm and sparse
    return Music({84, {{67, 71, 74}, {64, 67, 71}, {60, 64, 67}, {62, 66, 69}},
                        {79, -1, -1, 83, -1, -1, 81, -1, 79, -1, -1, 76, -1, -1, -1, -1,
                         76, -1, -1, 79, -1, -1, 84, -1, 81, -1, -1, 78, -1, -1, -1, -1}});
  }
  if (name == "ClickNext") {
    Buffer b(0.08);
    b.Tone(0, 0.08, 880, 1320, 0.45f, 0.03);
    return b.Clip();
  }
  if (name == "ClickBack") {
    Buffer b(0.08);
    b.Tone(0, 0.08, 740, 440, 0.45f, 0.03);
    return b.Clip();
  }
  if (name == "ShuffleTick") {
    Buffer b(0.04);
    b.Tone(0, 0.04, 1600, 1500, 0.35f, 0.01, 0.1f);
    return b.Clip();
  }
  if (name == "ShuffleResult") {  // C E G C, the last one rings
    Buffer b(0.7);
    const int notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) b.Note(i * 0.08, i == 3 ? 0.46 : 0.12, notes[i], 0.35f, i == 3 ? 0.18 : 0.06);
    return b.Clip();
  }
  if (name == "Coin") {  // B then E, the classic pick-up chime
    Buffer b(0.35);
    b.Note(0, 0.07, 83, 0.4f, 0.05, 0.2f);
    b.Note(0.07, 0.28, 88, 0.4f, 0.1, 0.2f);
    return b.Clip();
  }
  if (name == "BuyAnimal") {  // G C E G, then the chord
    Buffer b(0.9);
    const int notes[] = {67, 72, 76, 79};
    for (int i = 0; i < 4; ++i) b.Note(i * 0.09, 0.12, notes[i], 0.3f, 0.08);
    for (int n : {72, 76, 79, 84}) b.Note(0.36, 0.54, n, 0.16f, 0.22);
    return b.Clip();
  }
  if (name == "UnlockAnimal") {  // a quick sparkle upwards
    Buffer b(0.5);
    const int notes[] = {84, 88, 91, 96};
    for (int i = 0; i < 4; ++i) b.Note(i * 0.06, 0.26, notes[i], 0.22f, 0.08, 0.1f);
    return b.Clip();
  }
  if (name == "Footstep") {  // a soft thud on grass
    Buffer b(0.1);
    b.Tone(0, 0.1, 140, 60, 0.4f, 0.03, 0.2f);
    b.Noise(0, 0.06, 0.25f, 0.015);
    return b.Clip();
  }
  if (name == "RecordStart") {
    Buffer b(0.22);
    b.Note(0, 0.1, 76, 0.35f, 0.05);
    b.Note(0.1, 0.12, 83, 0.35f, 0.06);
    return b.Clip();
  }
  if (name == "RecordEnd") {
    Buffer b(0.22);
    b.Note(0, 0.1, 83, 0.35f, 0.05);
    b.Note(0.1, 0.12, 76, 0.35f, 0.06);
    return b.Clip();
  }
  return std::nullopt;
}

// ---- the cache file ----
//
// A cache file of this build (see BuildCache): its own part of the head is the number of sounds
// and per sound its name, rate, sample count and the checksum of its samples; the body is every
// sound's samples, in the same order.

constexpr char kMark[] = "VPSOUNDS";
constexpr uint32_t kLayout = 2;

uint64_t Checksum(const std::vector<float>& s) {
  return BuildCache::Checksum(reinterpret_cast<const char*>(s.data()), s.size() * sizeof(float));
}

}  // namespace

SoundBank::SoundBank(std::string cacheFile) : cacheFile_(std::move(cacheFile)) {}

SoundBank::~SoundBank() = default;

// The head is checked now and each sound's samples when they are first needed: a sound that is
// never played is never read. One that turns out damaged then is made instead, and the file is
// removed so the next start writes it anew.
bool SoundBank::ReadCache() {
  std::shared_ptr<BuildCache::File> file = BuildCache::File::Open(cacheFile_, {kMark, 8}, kLayout);
  if (!file) return false;
  BuildCache::In in(file->head());
  const std::vector<std::string>& names = Sounds::Names();
  uint32_t count = 0;
  bool ok = in.Take(count) && count == names.size();
  struct Entry {
    std::string name;
    uint64_t samples = 0, sum = 0, at = 0;
  };
  std::vector<Entry> entries(ok ? count : 0);
  uint64_t at = 0;
  for (Entry& e : entries) {
    uint32_t rate = 0;
    ok = ok && in.Take(e.name) && in.Take(rate) && rate == kRate && in.Take(e.samples) && in.Take(e.sum) &&
         e.samples <= AudioClip::kMaxSamples && std::find(names.begin(), names.end(), e.name) != names.end();
    e.at = at;
    at += e.samples * sizeof(float);
  }
  if (!ok || !in.Done() || at != file->bodySize()) return false;
  cache_ = std::move(file);  // closed with the bank
  std::unordered_map<std::string, ClipRef> clips;
  for (const Entry& e : entries) {
    std::weak_ptr<BuildCache::File> cache = cache_;
    auto make = [cache, e]() -> std::vector<float> {
      std::vector<float> s(e.samples);
      auto c = cache.lock();
      if (c && c->Read(e.at, s.data(), s.size() * sizeof(float)) && Checksum(s) == e.sum) return s;
      if (c) c->Remove();  // damaged since it was checked: written anew next time
      return Make(e.name).value_or(std::vector<float>{});
    };
    ClipRef c = AudioClip::CreateDeferred(e.name, int(e.samples), 1, kRate, std::move(make));
    if (!c || !clips.emplace(e.name, std::move(c)).second) {
      cache_.reset();  // closes the file
      return false;
    }
  }
  made_ = std::move(clips);
  return true;
}

void SoundBank::WriteCache() const {
  const std::vector<std::string>& names = Sounds::Names();
  BuildCache::Out head;
  std::string body;
  head.Put(uint32_t(names.size()));
  size_t total = 0;
  for (const std::string& name : names) {
    auto it = made_.find(name);
    if (it == made_.end()) return;
    const std::vector<float>& s = it->second->samples();
    head.Put(name);
    head.Put(uint32_t(kRate));
    head.Put(uint64_t(s.size()));
    head.Put(Checksum(s));
    total += s.size() * sizeof(float);
  }
  body.reserve(total);
  for (const std::string& name : names) {
    const std::vector<float>& s = made_.at(name)->samples();
    body.append(reinterpret_cast<const char*>(s.data()), s.size() * sizeof(float));
  }
  // Only a cache: when it cannot be written the next start makes the sounds again.
  BuildCache::Write(cacheFile_, {kMark, 8}, kLayout, head.bytes, body);
}

ClipRef SoundBank::Get(const std::string& name) {
  if (auto it = made_.find(name); it != made_.end()) return it->second;
  if (!started_) {
    started_ = true;
    if (ReadCache()) {
      if (auto it = made_.find(name); it != made_.end()) return it->second;
    } else {
      store_ = !cacheFile_.empty();
      for (const std::string& n : Sounds::Names())
        coming_.emplace(n, std::async(std::launch::async, [n] { return Make(n); }));
    }
  }
  auto it = coming_.find(name);
  Samples samples = it != coming_.end() ? it->second.get() : std::nullopt;
  if (it != coming_.end()) coming_.erase(it);
  if (!samples) {
    Log::Warning("Sounds: there is no sound named \"" + name + "\"");
    return nullptr;
  }
  ClipRef c = AudioClip::Create(name, int(samples->size()), 1, kRate);
  if (!c) return nullptr;
  c->samples() = std::move(*samples);
  made_.emplace(name, c);
  if (store_ && coming_.empty()) {
    store_ = false;
    WriteCache();
  }
  return c;
}

namespace Sounds {
namespace {
std::string& CacheFile() {
  static std::string file;
  return file;
}
}  // namespace

const std::vector<std::string>& Names() {
  static const std::vector<std::string> names = {
      "MusicSplash", "MusicMenu", "MusicGameplay", "ClickNext", "ClickBack", "ShuffleTick", "ShuffleResult",
      "Coin",        "BuyAnimal", "UnlockAnimal",  "Footstep",  "RecordStart", "RecordEnd"};
  return names;
}

void KeepIn(const std::string& file) { CacheFile() = file; }

ClipRef Get(const std::string& name) {
  static SoundBank bank(CacheFile());
  return bank.Get(name);
}

}  // namespace Sounds

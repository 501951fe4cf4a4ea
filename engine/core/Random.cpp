/*
 * Draws numbers from three separate generators: one for the game, one for GUIDs and one that
 * InitState leaves alone. Each seeds itself from the system's random device on first use.
 * Random::InitState then restarts the first two from one seed, so both sequences repeat.
 */
#include "engine/core/Random.h"

#include <cstdio>
#include <random>

namespace {
// xoshiro128** — small, fast and good enough for a game.
struct Xoshiro {
  uint32_t s[4];
  static uint32_t rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
  void seed(uint64_t v) {
    for (auto& w : s) {  // splitmix64
      v += 0x9E3779B97F4A7C15ull;
      uint64_t z = v;
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
      w = uint32_t(z ^ (z >> 31));
    }
    // The step only shifts, rotates, multiplies and xors, so an all-zero state would give zeros
    // for ever.
    if (!(s[0] | s[1] | s[2] | s[3])) s[0] = 1;
  }
  uint32_t next() {
    uint32_t r = rotl(s[1] * 5, 7) * 9, t = s[1] << 9;
    s[2] ^= s[0]; s[3] ^= s[1]; s[1] ^= s[2]; s[0] ^= s[3];
    s[2] ^= t; s[3] = rotl(s[3], 11);
    return r;
  }
};
Xoshiro& Game() {
  static Xoshiro g = [] { Xoshiro x; x.seed(std::random_device{}()); return x; }();
  return g;
}
Xoshiro& Guids() {
  static Xoshiro g = [] { Xoshiro x; x.seed(std::random_device{}() ^ 0x5eedull << 32); return x; }();
  return g;
}
}  // namespace

void Random::InitState(uint64_t seed) { Game().seed(seed); Guid::InitState(seed); }
uint32_t Random::NextU32() { return Game().next(); }
float Random::value() { return float(double(Game().next()) / 4294967295.0); }
float Random::Range(float min, float max) {
  float v = min + (max - min) * value();
  // Rounding can carry v just past an end, and min may be the larger one, so the ends are sorted
  // first.
  return std::clamp(v, std::min(min, max), std::max(min, max));
}
int Random::Range(int min, int max) {
  if (max <= min) return min;
  // Widened because max - min can overflow an int. With Range(3, 7) the span is 4, and a draw of
  // 10 gives 3 + 2 = 5.
  uint64_t span = uint64_t(int64_t(max) - int64_t(min));
  return int(int64_t(min) + int64_t(Game().next() % span));
}
Vector2 Random::insideUnitCircle() {
  // Points in the square's corners are thrown away, which keeps the spread even; each try uses two
  // draws, so the count varies.
  for (;;) {
    Vector2 v{Range(-1.f, 1.f), Range(-1.f, 1.f)};
    if (v.sqrMagnitude() <= 1) return v;
  }
}

namespace Guid {
void InitState(uint64_t seed) { Guids().seed(seed ^ 0x6a09e667f3bcc909ull); }
namespace {
std::string GuidText(Xoshiro& g) {
  uint32_t w[4];
  for (auto& x : w) x = g.next();
  w[1] = (w[1] & 0xFFFF0FFFu) | 0x00004000u;  // version 4
  w[2] = (w[2] & 0x3FFFFFFFu) | 0x80000000u;  // variant
  char buf[40];
  std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%04x-%04x%08x", w[0], w[1] >> 16, w[1] & 0xFFFF,
                w[2] >> 16, w[2] & 0xFFFF, w[3]);
  return buf;
}
Xoshiro& Unseeded() {
  static Xoshiro g = [] {
    std::random_device rd;
    Xoshiro x;
    x.seed(uint64_t(rd()) << 32 | rd());
    return x;
  }();
  return g;
}
}  // namespace
std::string NewGuid() { return GuidText(Guids()); }
std::string NewUnseededGuid() { return GuidText(Unseeded()); }
int32_t Hash32(const std::string& text) {
  uint32_t h = 2166136261u;
  for (unsigned char c : text) { h ^= c; h *= 16777619u; }
  return int32_t(h);
}
}  // namespace Guid

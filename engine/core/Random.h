#pragma once
// Seedable random numbers, and GUIDs drawn from a stream of their own so that drawing one
// never shifts the game's random sequence.
#include <cstdint>
#include <string>

#include "engine/core/Math.h"

class Random {
 public:
  static void InitState(uint64_t seed);
  static float value();                      // 0..1, both ends included
  static float Range(float min, float max);  // both ends included
  static int Range(int min, int max);        // min included, max excluded (max <= min gives min)
  static Vector2 insideUnitCircle();
  static uint32_t NextU32();
};

namespace Guid {
void InitState(uint64_t seed);
std::string NewGuid();  // lower-case 8-4-4-4-12, version 4
// The same form from a generator that no seed reaches, for names that must differ from run to
// run even when the game's numbers repeat.
std::string NewUnseededGuid();
// A 32-bit hash of a GUID's text (FNV-1a), as a signed int.
int32_t Hash32(const std::string& text);
}  // namespace Guid

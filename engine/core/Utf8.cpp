/*
 * Decodes UTF-8 strictly, one character per call. Next needs i inside the text; it moves i forward
 * even on failure, by one byte, so a loop over it ends and picks up at the next good character.
 */
#include "engine/core/Utf8.h"

namespace Utf8 {

std::optional<char32_t> Next(std::string_view text, size_t& i) {
  const auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  size_t length;
  char32_t c, least;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2, c = lead & 0x1f, least = 0x80;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3, c = lead & 0x0f, least = 0x800;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4, c = lead & 0x07, least = 0x10000;
  } else {
    ++i;  // a continuation byte, or a lead byte no character starts with
    return std::nullopt;
  }
  if (text.size() - i < length) {
    ++i;
    return std::nullopt;
  }
  for (size_t k = 1; k < length; ++k) {
    const unsigned char b = byte(i + k);
    if ((b & 0xc0) != 0x80) {
      ++i;
      return std::nullopt;
    }
    // Each continuation byte adds six bits: e2 82 ac goes 0x2, 0x82, 0x20ac.
    c = (c << 6) | (b & 0x3f);
  }
  // The lead byte alone cannot rule these out: e0 80 80 decodes to 0, below its least of 0x800.
  if (c < least || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) {
    ++i;
    return std::nullopt;
  }
  i += length;
  return c;
}

bool IsControlOrBidi(char32_t c) {
  return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x061c || c == 0x200e || c == 0x200f ||
         (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace Utf8

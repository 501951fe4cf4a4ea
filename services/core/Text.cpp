/*
 * Copies the text byte by byte without its control characters, looking one byte ahead for those
 * that UTF-8 writes as two bytes.
 */
#include "services/core/Text.h"

namespace services {

std::string StripControl(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7f) continue;
    // U+0085 (c2 85) is dropped whole, while U+00A9 (c2 a9) is kept.
    if (c == 0xc2 && i + 1 < text.size()) {
      unsigned char d = static_cast<unsigned char>(text[i + 1]);
      if (d >= 0x80 && d <= 0x9f) {
        ++i;
        continue;
      }
    }
    out += char(c);
  }
  return out;
}

}  // namespace services

#pragma once
// Reading UTF-8 one character at a time, and the characters that change how a text reads
// without being seen.
#include <optional>
#include <string_view>

namespace Utf8 {

// The character at text[i], moving i past it. Bytes that are not UTF-8 there (a stray
// continuation byte, a cut sequence, an overlong form, a surrogate, a value past U+10FFFF) give
// nullopt, and i moves past the first of them.
std::optional<char32_t> Next(std::string_view text, size_t& i);

// The C0 controls, DEL, the C1 controls (U+0080 to U+009F), and the bidirectional formatting
// characters: the Arabic letter mark, the left-to-right and right-to-left marks, the
// embeddings, overrides and their end (U+202A to U+202E), and the isolates (U+2066 to U+2069).
bool IsControlOrBidi(char32_t c);

}  // namespace Utf8

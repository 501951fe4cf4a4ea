#pragma once
// Texts that come from outside (error messages, remote values, file contents) are logged with
// their control characters stripped, so that they cannot break or forge log lines.
#include <string>
#include <string_view>

namespace services {
// Removes C0 controls (newline, tab, escape...), DEL and the C1 controls (U+0080 to U+009F as
// UTF-8); the rest is kept byte for byte.
std::string StripControl(std::string_view text);
}  // namespace services

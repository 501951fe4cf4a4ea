#include "engine/storage/JsonWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/storage/Json.h"

void JsonWriter::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!hasItems_.empty()) {
    if (hasItems_.back()) out_ += ',';
    hasItems_.back() = true;
  }
}

void JsonWriter::Open(char c) {
  BeforeValue();
  out_ += c;
  hasItems_.push_back(false);
}

void JsonWriter::Close(char c) {
  out_ += c;
  if (!hasItems_.empty()) hasItems_.pop_back();
}

void JsonWriter::Key(std::string_view key) {
  BeforeValue();
  WriteString(key);
  out_ += ':';
  afterKey_ = true;
}

void JsonWriter::Int(long long v) {
  BeforeValue();
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out_.append(buf, r.ptr);
}

void JsonWriter::Float(float v) {
  BeforeValue();
  if (!std::isfinite(v)) v = 0;  // no JSON form, as JsonFloat
  char text[32];
  char* end = std::to_chars(text, text + sizeof text, v).ptr;
  if (std::find(text, end, 'e') == end) {
    // Fixed notation: the same digits the library prints for the double JsonFloat makes; a
    // whole number gets its ".0".
    out_.append(text, end);
    if (std::find(text, end, '.') == end) out_ += ".0";
    return;
  }
  // Very large or small: the library's own exponent form.
  double d = 0;
  std::from_chars(text, end, d);
  char buf[64];
  out_.append(buf, nlohmann::detail::to_chars(buf, buf + sizeof buf, d));
}

void JsonWriter::Bool(bool v) {
  BeforeValue();
  out_ += v ? "true" : "false";
}

void JsonWriter::String(std::string_view s) {
  BeforeValue();
  WriteString(s);
}

void JsonWriter::WriteString(std::string_view s) {
  bool plain = true;
  for (unsigned char c : s)
    if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) {
      plain = false;
      break;
    }
  if (plain) {
    out_ += '"';
    out_ += s;
    out_ += '"';
  } else {
    out_ += JsonDump(Json(std::string(s)));  // escapes and bad UTF-8 exactly as the library does
  }
}

#pragma once
// JSON helpers for the records the game saves: compact text, members in declaration order,
// floats in their shortest 32-bit form, and reading that never throws.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// Ordered, so an object's members are written in the order they were added.
using Json = nlohmann::ordered_json;

// Compact text: no whitespace between tokens. Strings that are not valid UTF-8 get U+FFFD in
// place of the bad bytes instead of throwing.
std::string JsonDump(const Json& value);

// A number that is written in the shortest form reading back as the same 32-bit float:
// 0.1f -> "0.1", 1e-7f -> "1e-07", -2.25f -> "-2.25". The value is held as a double, and the
// library writes whole doubles with a trailing ".0": 5.0f -> "5.0", 0.0f -> "0.0", -0.0f -> "-0.0".
// NaN and infinities have no JSON form and become 0.
Json JsonFloat(float f);

// Parses text; on bad text returns nullopt and, when error is given, a message with the
// position of the fault. Never throws. With maxDepth above 0, text whose objects and arrays nest
// deeper than that is refused before it is parsed, so no depth of nesting can exhaust the stack.
std::optional<Json> JsonParse(std::string_view text, std::string* error, int maxDepth = 0);
// Parses text as JsonParse does, but an object or array that lies deeper than maxDepth levels is
// not built: the outermost such value reads as JsonTooDeep() (a value no JSON text holds), and
// the rest of the text is read as usual. No depth of nesting can exhaust the stack.
std::optional<Json> JsonParseCapped(std::string_view text, std::string* error, int maxDepth);
// What JsonParseCapped puts in place of a value nested too deep, and whether value holds one
// (itself or anywhere inside).
Json JsonTooDeep();
bool JsonHasTooDeep(const Json& value);
// The deepest nesting of objects and arrays in text, counted without parsing it (brackets inside
// strings do not count); it stops counting once it passes `limit`.
int JsonDepth(std::string_view text, int limit);

// Typed members of an object. Each returns false and leaves out unchanged when obj is not an
// object, the member is missing, or it has another type:
//   float  - any JSON number within the float range
//   int    - an integer number within the int range (5.0 is not an int)
//   bool   - true / false
//   string - a string
bool JsonGet(const Json& obj, const char* key, float& out);
bool JsonGet(const Json& obj, const char* key, int& out);
bool JsonGet(const Json& obj, const char* key, bool& out);
bool JsonGet(const Json& obj, const char* key, std::string& out);
// A nested object or array member, or nullptr when missing or of another type.
const Json* JsonGetObject(const Json& obj, const char* key);
const Json* JsonGetArray(const Json& obj, const char* key);

// The same conversions for a single value (an array element, say).
bool JsonTo(const Json& value, float& out);
bool JsonTo(const Json& value, int& out);
bool JsonTo(const Json& value, bool& out);
bool JsonTo(const Json& value, std::string& out);

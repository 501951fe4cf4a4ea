/*
 * Converts between JSON text, trees and plain C++ values, reporting bad input through return
 * values. Text becomes a tree either through the library's parser, with an optional depth check
 * beforehand, or through a handler that builds the tree itself and puts a marker where nesting
 * goes too deep. Typed reads all end in the JsonTo overloads, which check the type before
 * converting and write to the output only on success.
 */
#include "engine/storage/Json.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/Log.h"

std::string JsonDump(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Converting 0.1f straight to double would print as 0.10000000149011612; the detour through text
// gives 0.1. If the text does not start with a number, from_chars leaves d alone and the result is
// 0.
Json JsonFloat(float f) {
  // The shortest float text, read as a double, is the double nearest that decimal; the
  // library prints a double in its shortest form, which is the same digits.
  const std::string text = Fmt::Float(f);
  double d = 0;
  std::from_chars(text.data(), text.data() + text.size(), d);
  return Json(d);
}

namespace {
// Records the first syntax error; builds nothing.
struct ErrorSax : nlohmann::json_sax<Json> {
  std::string message;
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  // Numbers too large for a double, such as 1e999, arrive here as well, which is why the parameter
  // is the library's base exception type. Returning false ends the parse.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    message = ex.what();
    return false;
  }
};
}  // namespace

// A backslash shields just the next character, so an escaped quote does not end the string and
// brackets after it stay uncounted. Closing brackets without an opening one are ignored, so depth
// never falls below 0.
int JsonDepth(std::string_view text, int limit) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      // Stops at the first level past the limit: with limit 2, "[[[[" returns 3, which is enough
      // for the caller to see that it is too deep.
      if (++depth > deepest && (deepest = depth) > limit) break;
    } else if ((c == '}' || c == ']') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

std::optional<Json> JsonParse(std::string_view text, std::string* error, int maxDepth) {
  if (maxDepth > 0 && JsonDepth(text, maxDepth) > maxDepth) {
    if (error) *error = "it nests deeper than " + std::to_string(maxDepth) + " levels";
    return std::nullopt;
  }
  Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (!value.is_discarded()) return value;
  if (error) {
    // Only the failing path pays for a second pass that explains the fault.
    ErrorSax sax;
    Json::sax_parse(text.begin(), text.end(), &sax);
    *error = sax.message.empty() ? "invalid JSON" : sax.message;
  }
  return std::nullopt;
}

namespace {
// Builds the tree as the library's own builder does, leaving out what lies deeper than `limit`.
// The parser drives it without recursion, and no tree deeper than the limit is made.
struct CappedSax : nlohmann::json_sax<Json> {
  explicit CappedSax(int limit) : limit(limit) {}
  int limit;
  Json root;
  // The pointers stay valid because only the innermost container grows: an outer one gets no new
  // element, which could move its children, until the inner pointer has been popped.
  std::vector<Json*> open;  // the objects and arrays being built, outermost first
  std::string nextKey;      // of the next member of the innermost object
  long long skipped = 0;    // levels of the value being left out, once inside one
  std::string message;

  Json* Put(Json v) {
    if (open.empty()) {
      root = std::move(v);
      return &root;
    }
    Json& in = *open.back();
    if (in.is_array()) {
      in.push_back(std::move(v));
      return &in.back();
    }
    // A repeated key finds the member already there, so the last value wins but keeps the first
    // one's position.
    Json& member = in[nextKey];
    member = std::move(v);
    return &member;
  }
  bool Value(Json v) {
    if (!skipped) Put(std::move(v));
    return true;
  }
  bool Start(Json empty) {
    // With limit 2, "[[[1]]]" opens two arrays; the third sets skipped to 1 and the number is
    // dropped. Its closing bracket brings skipped back to 0, which puts the marker into the second
    // array, and the other two brackets pop as usual.
    if (skipped || int(open.size()) >= limit) ++skipped;
    else open.push_back(Put(std::move(empty)));
    return true;
  }
  bool End() {
    if (!skipped) open.pop_back();
    else if (--skipped == 0) Put(JsonTooDeep());
    return true;
  }
  bool null() override { return Value(nullptr); }
  bool boolean(bool b) override { return Value(b); }
  bool number_integer(number_integer_t n) override { return Value(n); }
  bool number_unsigned(number_unsigned_t n) override { return Value(n); }
  bool number_float(number_float_t n, const string_t&) override { return Value(n); }
  bool string(string_t& s) override { return Value(std::move(s)); }
  bool binary(binary_t& b) override { return Value(Json::binary(std::move(b))); }
  bool start_object(std::size_t) override { return Start(Json::object()); }
  bool key(string_t& k) override {
    // Keys inside a skipped value must not overwrite nextKey, as the marker is still to be stored
    // under the key of that value.
    if (!skipped) nextKey = std::move(k);
    return true;
  }
  bool end_object() override { return End(); }
  bool start_array(std::size_t) override { return Start(Json::array()); }
  bool end_array() override { return End(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    message = ex.what();
    return false;
  }
};
}  // namespace

std::optional<Json> JsonParseCapped(std::string_view text, std::string* error, int maxDepth) {
  CappedSax sax(maxDepth);
  if (Json::sax_parse(text.begin(), text.end(), &sax)) return std::move(sax.root);
  if (error) *error = sax.message.empty() ? "invalid JSON" : sax.message;
  return std::nullopt;
}

Json JsonTooDeep() { return Json::binary({}); }

bool JsonHasTooDeep(const Json& value) {
  // Any binary value counts as the marker, since parsing JSON text never yields one. The recursion
  // below goes as deep as the tree does.
  if (value.is_binary()) return true;
  if (!value.is_structured()) return false;
  for (const Json& v : value) {
    if (JsonHasTooDeep(v)) return true;
  }
  return false;
}

bool JsonTo(const Json& value, float& out) {
  if (!value.is_number()) return false;
  const double d = value.get<double>();
  // Above the largest float by less than half its step still rounds to it ("3.4028235e+38").
  constexpr double kMax = double(std::numeric_limits<float>::max());
  // The largest float is 2^128 - 2^104 and its step is 2^104, so half a step is 2^103. At exactly
  // that distance rounding would go to infinity, hence the strict comparison; written negated, it
  // refuses NaN too.
  const double limit = kMax + std::ldexp(1.0, 103);
  if (!(std::fabs(d) < limit)) return false;
  const float top = std::numeric_limits<float>::max();
  // Clamped by hand, because C++ does not define casting a double beyond the float range.
  out = d > kMax ? top : d < -kMax ? -top : float(d);
  return true;
}

bool JsonTo(const Json& value, int& out) {
  // Tested first, because is_number_integer is also true for unsigned values, and
  // 18446744073709551615 read as a signed 64-bit number would become -1 and pass the range check.
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    if (u > std::uint64_t(std::numeric_limits<int>::max())) return false;
    out = int(u);
    return true;
  }
  if (value.is_number_integer()) {
    const auto i = value.get<std::int64_t>();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return false;
    out = int(i);
    return true;
  }
  return false;
}

bool JsonTo(const Json& value, bool& out) {
  if (!value.is_boolean()) return false;
  out = value.get<bool>();
  return true;
}

bool JsonTo(const Json& value, std::string& out) {
  if (!value.is_string()) return false;
  out = value.get_ref<const std::string&>();
  return true;
}

namespace {
// The pointer leads into obj. Members of an ordered object lie in a vector, so adding or erasing
// one may leave the pointer dangling.
const Json* Member(const Json& obj, const char* key) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}
// The type of out picks the JsonTo overload, so each JsonGet accepts exactly what the matching
// JsonTo does.
template <class T>
bool GetMember(const Json& obj, const char* key, T& out) {
  const Json* m = Member(obj, key);
  return m && JsonTo(*m, out);
}
}  // namespace

bool JsonGet(const Json& obj, const char* key, float& out) { return GetMember(obj, key, out); }
bool JsonGet(const Json& obj, const char* key, int& out) { return GetMember(obj, key, out); }
bool JsonGet(const Json& obj, const char* key, bool& out) { return GetMember(obj, key, out); }
bool JsonGet(const Json& obj, const char* key, std::string& out) { return GetMember(obj, key, out); }

const Json* JsonGetObject(const Json& obj, const char* key) {
  const Json* m = Member(obj, key);
  return m && m->is_object() ? m : nullptr;
}

const Json* JsonGetArray(const Json& obj, const char* key) {
  const Json* m = Member(obj, key);
  return m && m->is_array() ? m : nullptr;
}

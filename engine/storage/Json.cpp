#include "engine/storage/Json.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"

std::string JsonDump(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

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
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    message = ex.what();
    return false;
  }
};
}  // namespace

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

bool JsonTo(const Json& value, float& out) {
  if (!value.is_number()) return false;
  const double d = value.get<double>();
  // Above the largest float by less than half its step still rounds to it ("3.4028235e+38").
  constexpr double kMax = double(std::numeric_limits<float>::max());
  const double limit = kMax + std::ldexp(1.0, 103);
  if (!(std::fabs(d) < limit)) return false;
  const float top = std::numeric_limits<float>::max();
  out = d > kMax ? top : d < -kMax ? -top : float(d);
  return true;
}

bool JsonTo(const Json& value, int& out) {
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
const Json* Member(const Json& obj, const char* key) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}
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

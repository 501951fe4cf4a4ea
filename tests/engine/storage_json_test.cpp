/*
 * Checks how JSON is written, parsed and read by key. Floats go through the whole path, from
 * JsonFloat to text, back through the parser and out by JsonGet, and must return with the same
 * bits. The parser tests cover bad text, which gives no value and a message, and the capped parse,
 * which replaces values nested too deep. The getter tests share one parsed object and give each
 * getter a recognisable starting value, so that a refused read can be seen to leave it alone.
 */
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/storage/Json.h"

namespace {

// Comparing bits tells -0.0 from 0.0, which == treats as equal. The copy by memcpy is the
// well-defined way to look at a float's bytes.
std::uint32_t Bits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// Writes f, reads the text back as a float.
std::optional<float> RoundTrip(float f, std::string* text = nullptr) {
  Json obj;
  obj["v"] = JsonFloat(f);
  const std::string dumped = JsonDump(obj);
  if (text) *text = dumped;
  auto back = JsonParse(dumped, nullptr);
  // Starts as NaN, which no caller passes in, so a JsonGet that reported success without writing
  // would fail the comparison of bits.
  float out = std::numeric_limits<float>::quiet_NaN();
  if (!back || !JsonGet(*back, "v", out)) return std::nullopt;
  return out;
}

// The text has just enough digits to pick out the float: 0.1f widened to double would print as
// 0.10000000149011612, yet "0.1" already reads back as the same float. The smallest subnormal is
// about 1.4e-45, and "1e-45" is still nearest to it.
TEST(JsonFloatTest, ShortestFormReadsBackAsTheSameFloat) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.1f, "0.1"},
      {1e-7f, "1e-07"},
      {123456.7f, "123456.7"},
      {-2.25f, "-2.25"},
      {5.0f, "5.0"},  // whole numbers keep the library's ".0"
      {0.0f, "0.0"},
      {-0.0f, "-0.0"},
      {1.0f / 3.0f, "0.33333334"},
      {16777216.0f, "16777216.0"},
      {FLT_MAX, "3.4028235e+38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(JsonDump(JsonFloat(c.value)), c.text);
    std::string dumped;
    auto back = RoundTrip(c.value, &dumped);
    ASSERT_TRUE(back.has_value()) << dumped;
    EXPECT_EQ(Bits(*back), Bits(c.value));
  }
}

TEST(JsonFloatTest, EveryFloatOfASweepRoundTrips) {
  // A spread of bit patterns over all exponents, both signs and the subnormals.
  std::uint32_t x = 12345;
  // The unsigned arithmetic wraps at 32 bits and the start is fixed, so each run visits the same
  // patterns and a failure can be repeated.
  for (int i = 0; i < 50000; ++i) {
    x = x * 1664525u + 1013904223u;
    float f;
    std::memcpy(&f, &x, sizeof f);
    // NaN and the infinities are written as 0.0 and so cannot come back as themselves.
    if (!std::isfinite(f)) continue;
    auto back = RoundTrip(f);
    ASSERT_TRUE(back.has_value()) << f;
    ASSERT_EQ(Bits(*back), Bits(f)) << JsonDump(JsonFloat(f));
  }
}

// JSON has no number for these values. Writing 0.0 keeps the member a number that the float getter
// accepts.
TEST(JsonFloatTest, NonFiniteBecomesZero) {
  for (float f : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                  -std::numeric_limits<float>::infinity()})
    EXPECT_EQ(JsonDump(JsonFloat(f)), "0.0");
}

// Sorted keys would put isPicked and position before prefabIndex, so the expected text shows that
// members stay in the order they were added. It also shows the integer 0 written as "0" and the
// float as "0.0".
TEST(JsonDumpTest, CompactInDeclarationOrder) {
  Json position;
  position["x"] = JsonFloat(0.1f);
  position["y"] = JsonFloat(-2.25f);
  position["z"] = JsonFloat(0.0f);
  Json animal;
  animal["id"] = 3;
  animal["prefabIndex"] = 0;
  animal["position"] = position;
  animal["isPicked"] = false;
  animal["voicePath"] = "a b";
  Json doc;
  doc["animals"] = Json::array({animal});
  // Assigned explicitly, since a member that is only created would be null and be written as such.
  doc["coins"] = Json::array();

  const std::string text = JsonDump(doc);
  EXPECT_EQ(text,
            R"({"animals":[{"id":3,"prefabIndex":0,"position":{"x":0.1,"y":-2.25,"z":0.0},)"
            R"("isPicked":false,"voicePath":"a b"}],"coins":[]})");
  // Reading keeps the order too.
  auto back = JsonParse(text, nullptr);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(JsonDump(*back), text);
}

TEST(JsonDumpTest, BadUtf8IsReplacedNotThrown) {
  Json j;
  // Neither byte can occur in UTF-8. Each one is replaced on its own by U+FFFD, the three bytes EF
  // BF BD, so two of them are expected.
  j["s"] = std::string("ok\xFF\xFE");
  std::string text;
  EXPECT_NO_THROW(text = JsonDump(j));
  EXPECT_EQ(text, "{\"s\":\"ok\xEF\xBF\xBD\xEF\xBF\xBD\"}");
}

TEST(JsonParseTest, BadTextGivesNulloptAndAMessage) {
  const char* cases[] = {"", "   ", "{", "{\"a\":}", "[1,2", "tru", "{\"a\":1}x", "\"\\uZZZZ\"", "{'a':1}",
                         "nan", "{\"a\":1,}", "\"unterminated", "[1 2]", "// comment\n{}"};
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    std::string error;
    EXPECT_FALSE(JsonParse(text, &error).has_value());
    EXPECT_NE(error.find("parse error"), std::string::npos) << error;
    EXPECT_FALSE(JsonParse(text, nullptr).has_value());
  }
  // Bytes after the end of a view are not read.
  const std::string whole = "[1]]";
  // The view covers "[1]" and leaves out the last bracket, which would make the text invalid.
  EXPECT_TRUE(JsonParse(std::string_view(whole).substr(0, 3), nullptr).has_value());
}

// A capped parse builds what lies within the limit as the full parse does, and puts one marker
// in place of each value that lies deeper, however deep it goes.
TEST(JsonParseTest, ACappedParseLeavesOutOnlyWhatLiesTooDeep) {
  // At 100000 levels, code that calls itself once per level could run out of stack.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  struct Case {
    std::string text;
    std::string expected;  // the text of the capped tree, with the marker written as "#"
  } cases[] = {
      {R"({"a":[1,{"b":"c"}],"d":null,"e":1.5,"f":-3,"g":true})", R"({"a":[1,{"b":"c"}],"d":null,"e":1.5,"f":-3,"g":true})"},
      {R"({"a":[1,{"b":[2]}],"c":[[[3]]]})", R"({"a":[1,{"b":"#"}],"c":[["#"]]})"},
      {R"({"a":{"b":{"c":{}}},"d":1,"d":2})", R"({"a":{"b":{"c":"#"}},"d":2})"},
      {"[" + deep + ",7]", R"([[["#"]],7])"},
      {"7", "7"},
  };
  // Markers as text, so a tree reads as one line.
  auto show = [](Json j) {
    // Walks the tree with its own list instead of recursion. A marker is a binary value, which
    // JSON text cannot produce, so it is never confused with parsed data. Values are replaced in
    // place, so the pointers still waiting stay valid.
    std::vector<Json*> todo{&j};
    while (!todo.empty()) {
      Json* v = todo.back();
      todo.pop_back();
      if (v->is_binary()) *v = "#";
      else if (v->is_structured())
        for (Json& child : *v) todo.push_back(&child);
    }
    return JsonDump(j);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    std::string error;
    // With a limit of 3, the outermost object or array is level 1, and plain values do not count
    // as a level. In {"a":[1,{"b":[2]}]} the inner object is level 3 and kept, while [2] would be
    // level 4 and becomes a marker, as even an empty {} does there.
    auto capped = JsonParseCapped(c.text, &error, 3);
    ASSERT_TRUE(capped) << error;
    EXPECT_EQ(show(*capped), c.expected);
    EXPECT_EQ(JsonHasTooDeep(*capped), c.expected.find('#') != std::string::npos);
  }
  std::string error;
  // The brackets of the deep part match, but the outer array and object are never closed. Text
  // beyond the limit is left out of the tree, yet the whole must still be valid.
  EXPECT_FALSE(JsonParseCapped("{\"a\":[" + deep, &error, 3));
  EXPECT_NE(error.find("parse error"), std::string::npos) << error;
  EXPECT_FALSE(JsonHasTooDeep(*JsonParse(R"({"a":[1]})", nullptr)));
}

class JsonGetTest : public ::testing::Test {
 protected:
  Json obj = JsonParse(R"({"f":1.5,"i":7,"neg":-3,"big":4294967296,"lowest":-2147483648,"b":true,)"
                        R"("s":"text","o":{"x":1},"a":[1],"n":null,"whole":5.0,"huge":1e300,"top":-3.4028235e38,"over":3.4028236e38})",
                        nullptr)
                 .value();
};

TEST_F(JsonGetTest, Floats) {
  // The limit is judged after rounding to float. As a double, 3.4028235e38 is slightly above
  // FLT_MAX, but it rounds to it and is the text written for it, so "top" is accepted. "over"
  // would round to infinity and is refused.
  const struct {
    const char* key;
    bool ok;
    float value;
  } cases[] = {{"f", true, 1.5f},   {"i", true, 7.0f},   {"whole", true, 5.0f}, {"neg", true, -3.0f},
               {"top", true, -FLT_MAX}, {"over", false, 0},
               {"huge", false, 0},  {"s", false, 0},     {"b", false, 0},       {"n", false, 0},
               {"o", false, 0},     {"missing", false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    float out = -99.0f;
    EXPECT_EQ(JsonGet(obj, c.key, out), c.ok);
    EXPECT_EQ(out, c.ok ? c.value : -99.0f);
  }
}

TEST_F(JsonGetTest, Ints) {
  // Only whole-number JSON values that fit are taken: 5.0 is refused although it has no fraction,
  // and 4294967296 is refused where a plain cast to 32 bits would give 0.
  const struct {
    const char* key;
    bool ok;
    int value;
  } cases[] = {{"i", true, 7},      {"neg", true, -3},   {"lowest", true, INT32_MIN}, {"big", false, 0},
               {"f", false, 0},     {"whole", false, 0}, {"b", false, 0},             {"s", false, 0},
               {"missing", false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    int out = -99;
    EXPECT_EQ(JsonGet(obj, c.key, out), c.ok);
    EXPECT_EQ(out, c.ok ? c.value : -99);
  }
}

TEST_F(JsonGetTest, BoolsAndStrings) {
  bool b = false;
  EXPECT_TRUE(JsonGet(obj, "b", b));
  EXPECT_TRUE(b);
  // Numbers and null are not turned into a bool, so 7 does not read as true.
  for (const char* key : {"i", "n", "s", "missing"}) {
    bool keep = false;
    EXPECT_FALSE(JsonGet(obj, key, keep)) << key;
    EXPECT_FALSE(keep);
  }
  std::string s = "keep";
  EXPECT_TRUE(JsonGet(obj, "s", s));
  EXPECT_EQ(s, "text");
  for (const char* key : {"i", "b", "n", "a", "missing"}) {
    std::string keep = "keep";
    EXPECT_FALSE(JsonGet(obj, key, keep)) << key;
    EXPECT_EQ(keep, "keep");
  }
}

// A null pointer stands both for a missing key and for a value of another kind, so callers need
// one check before using the result.
TEST_F(JsonGetTest, NestedObjectsAndArraysAreTypeChecked) {
  const Json* o = JsonGetObject(obj, "o");
  ASSERT_NE(o, nullptr);
  int x = 0;
  EXPECT_TRUE(JsonGet(*o, "x", x));
  EXPECT_EQ(x, 1);
  EXPECT_NE(JsonGetArray(obj, "a"), nullptr);
  EXPECT_EQ(JsonGetObject(obj, "a"), nullptr);
  EXPECT_EQ(JsonGetArray(obj, "o"), nullptr);
  EXPECT_EQ(JsonGetObject(obj, "n"), nullptr);
  EXPECT_EQ(JsonGetArray(obj, "missing"), nullptr);
}

// Asking an array, number, string or null for a member must answer as if the key were missing, so
// a document of an unexpected shape needs no separate check first.
TEST_F(JsonGetTest, NonObjectsHaveNoMembers) {
  for (const Json& v : {Json::array({1, 2}), Json(5), Json("s"), Json(nullptr)}) {
    int i = -1;
    EXPECT_FALSE(JsonGet(v, "x", i));
    EXPECT_EQ(i, -1);
    EXPECT_EQ(JsonGetObject(v, "x"), nullptr);
    EXPECT_EQ(JsonGetArray(v, "x"), nullptr);
  }
}

}  // namespace

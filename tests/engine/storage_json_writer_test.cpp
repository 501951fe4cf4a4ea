// The streaming writer must give the very bytes the tree writer gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/storage/Json.h"
#include "engine/storage/JsonWriter.h"

// Feeds the same values to JsonWriter call by call and to a Json tree, then compares the streamed
// text with JsonDump of the tree. One test covers structure, escaping and edge values in a single
// document, the other compares single floats over a repeatable pseudo-random sequence.
TEST(JsonWriterTest, SameBytesAsTheTreeWriter) {
  const float floats[] = {0.f, -0.f, 0.1f, 5.f, -2.25f, 1e-7f, 123456.7f, 1e8f, 3.4e38f, 1e-45f,
                          std::numeric_limits<float>::quiet_NaN(), INFINITY};
  // The byte 0xff never occurs in valid UTF-8, so both writers must also treat malformed text
  // alike.
  const char* strings[] = {"", "plain", "quote\"back\\slash", "tab\tnew\nline", "\x01", "caf\xc3\xa9",
                           "bad \xff utf8", "/data/animal_0f.wav"};
  Json tree = Json::object();
  JsonWriter w;
  w.BeginObject();
  w.Key("floats");
  w.BeginArray();
  tree["floats"] = Json::array();
  for (float f : floats) {
    w.Float(f);
    tree["floats"].push_back(JsonFloat(f));
  }
  w.EndArray();
  w.Key("strings");
  w.BeginArray();
  tree["strings"] = Json::array();
  for (const char* s : strings) {
    w.String(s);
    tree["strings"].push_back(std::string(s));
  }
  w.EndArray();
  w.Key("nested");
  w.BeginArray();
  tree["nested"] = Json::array();
  for (int i = 0; i < 3; ++i) {
    w.BeginObject();
    w.Key("id");
    w.Int(i - 1);
    w.Key("on");
    w.Bool(i % 2 == 0);
    w.Key("empty");
    w.BeginArray();
    w.EndArray();
    w.EndObject();
    tree["nested"].push_back(Json{{"id", i - 1}, {"on", i % 2 == 0}, {"empty", Json::array()}});
  }
  w.EndArray();
  w.Key("big");
  w.Int(std::numeric_limits<int>::min());
  tree["big"] = std::numeric_limits<int>::min();
  w.EndObject();
  // The keys are not added alphabetically, so equality also needs the dump to keep insertion
  // order.
  EXPECT_EQ(w.text(), JsonDump(tree));
}

TEST(JsonWriterTest, FloatsMatchTheTreeWriterAcrossTheRange) {
  uint32_t bits = 12345;
  for (int i = 0; i < 50000; ++i) {
    // Unsigned arithmetic wraps modulo 2^32, so every run tests the same sequence.
    bits = bits * 1664525u + 1013904223u;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    if (!std::isfinite(f)) continue;
    // The cast to int comes before the subtraction so that results can be negative: remainders 0
    // to 19999 give -100.00 to 99.99.
    if (i % 2) f = float(int(bits % 20000) - 10000) / 100.f;  // positions as the game has them
    JsonWriter w;
    w.Float(f);
    ASSERT_EQ(w.text(), JsonDump(JsonFloat(f))) << f;
  }
}

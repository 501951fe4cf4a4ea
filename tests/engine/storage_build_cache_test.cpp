// A cache file tied to the build that wrote it: what is written is read back, and a file of
// another maker, another layout, another build or with a damaged head reads as none.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/storage/BuildCache.h"
#include "engine/storage/Files.h"
#include "storage_temp_dir.h"

namespace {

TEST(BuildCache, WhatIsWrittenIsReadBackByThisBuildOnly) {
  ASSERT_FALSE(BuildCache::ThisBuild().empty()) << "the program is linked with a build id";
  TempDir dir;
  const std::string path = dir / "things.cache";
  BuildCache::Out head;
  // The head must be taken back in the order it was put, first the number and then the text.
  // Done() afterwards shows that no byte is left over.
  head.Put(uint32_t(7));
  head.Put(std::string("seven"));
  const std::string body = "0123456789abcdef";
  ASSERT_TRUE(BuildCache::Write(path, "VPTHINGS", 3, head.bytes, body));

  auto file = BuildCache::File::Open(path, "VPTHINGS", 3);
  ASSERT_TRUE(file);
  BuildCache::In in(file->head());
  uint32_t n = 0;
  std::string text;
  ASSERT_TRUE(in.Take(n) && in.Take(text));
  EXPECT_TRUE(in.Done());
  EXPECT_EQ(n, 7u);
  EXPECT_EQ(text, "seven");
  EXPECT_EQ(file->bodySize(), body.size());
  char got[6] = {};
  // The body holds 16 bytes, so 6 bytes from offset 10 stop exactly at its end, while 6 from
  // offset 11 would need 17.
  ASSERT_TRUE(file->Read(10, got, 6));
  EXPECT_EQ(std::string(got, 6), "abcdef");
  EXPECT_FALSE(file->Read(11, got, 6));  // past the end
  // The largest offset plus 1 wraps round to 0, so a bounds check that adds offset and length
  // would let this read through.
  EXPECT_FALSE(file->Read(uint64_t(-1), got, 1));
  file->Remove();
  EXPECT_FALSE(Files::Exists(path));
  file.reset();

  std::string good;
  ASSERT_TRUE(BuildCache::Write(path, "VPTHINGS", 3, head.bytes, body));
  ASSERT_TRUE(Files::ReadAll(path, good));
  // This comes to byte 20. The head length sits at 8 + 4 = 12, where two cases overwrite it: 8 is
  // less than the 20 bytes before the id, and 1 << 20 is more than the whole file.
  const size_t idAt = 8 + 4 + 4 + 4;  // mark, version, head length, the id's length
  struct Case {
    const char* what;
    std::string bytes;
    const char* mark;
    uint32_t version;
  } cases[] = {
      {"another maker", good, "VPOTHERS", 3},
      {"another layout", good, "VPTHINGS", 4},
      {"another build", [&] { std::string b = good; b[idAt] ^= 1; return b; }(), "VPTHINGS", 3},
      {"a head byte changed", [&] { std::string b = good; b[idAt + BuildCache::ThisBuild().size() + 2] ^= 1; return b; }(), "VPTHINGS", 3},
      {"a head length inside the mark", [&] { std::string b = good; uint32_t s = 8; std::memcpy(&b[12], &s, 4); return b; }(), "VPTHINGS", 3},
      {"a head longer than the file", [&] { std::string b = good; uint32_t s = 1 << 20; std::memcpy(&b[12], &s, 4); return b; }(), "VPTHINGS", 3},
      {"cut inside the head", good.substr(0, 30), "VPTHINGS", 3},
      {"empty", "", "VPTHINGS", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case replaces the whole file. The first two write the good bytes and differ only in the
    // mark or version asked for.
    ASSERT_TRUE(Files::WriteAtomic(path, c.bytes));
    EXPECT_FALSE(BuildCache::File::Open(path, c.mark, c.version));
  }
  EXPECT_FALSE(BuildCache::File::Open(dir / "none.cache", "VPTHINGS", 3));
}

}  // namespace

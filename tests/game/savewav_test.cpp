// The voice file: header fields, sample conversion and how the file reaches storage.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "Scripts/SaveWav.h"
#include "support/Run.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as stored, with no newline translation on platforms that do it. A
// file that can't be opened comes back as an empty string, so a caller sees a wrong size and not
// an error from here.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Assembles a little-endian value from the highest byte down: 88 58 01 00 gives 0x00015888, which
// is 88200. The uint8_t cast stops a byte of 0x80 or more from being sign-extended where char is
// signed. Nothing checks the range, so the tests assert the file size before they read fields.
uint32_t U32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(b[at + size_t(i)]);
  return v;
}
uint16_t U16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | (uint8_t(b[at + 1]) << 8)); }

// Samples are interleaved and the clip length is counted in frames, so six samples on two channels
// make three frames. The division drops a remainder, so pass a multiple of the channel count.
ClipRef Clip(const std::vector<float>& samples, int channels, int frequency) {
  ClipRef c = AudioClip::Create("voice", int(samples.size()) / channels, channels, frequency);
  c->SetData(samples.data(), samples.size(), 0);
  return c;
}

class SaveWavTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string File(const std::string& name = "animal.wav") const { return dir.path + "/" + name; }
};

TEST_F(SaveWavTest, OneSecondMonoHeader) {
  ClipRef clip = AudioClip::Create("voice", 44100, 1, 44100);
  ASSERT_TRUE(SaveWav::Save(File(), clip));
  const std::string b = ReadBytes(File());
  // 44 header bytes plus 44100 samples of two bytes. The RIFF size below leaves out the first
  // eight bytes of the file: 88244 - 8 = 88236.
  ASSERT_EQ(b.size(), 88244u);
  EXPECT_EQ(b.substr(0, 4), "RIFF");
  EXPECT_EQ(U32(b, 4), 88236u);
  EXPECT_EQ(b.substr(8, 4), "WAVE");
  EXPECT_EQ(b.substr(12, 4), "fmt ");
  EXPECT_EQ(U32(b, 16), 16u);
  EXPECT_EQ(U16(b, 20), 1u);       // PCM
  EXPECT_EQ(U16(b, 22), 1u);       // channels
  EXPECT_EQ(U32(b, 24), 44100u);   // sample rate
  EXPECT_EQ(U32(b, 28), 88200u);   // byte rate
  EXPECT_EQ(U16(b, 32), 2u);       // block align
  EXPECT_EQ(U16(b, 34), 16u);      // bits
  EXPECT_EQ(b.substr(36, 4), "data");
  EXPECT_EQ(U32(b, 40), 88200u);
}

TEST_F(SaveWavTest, SampleConversion) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float in;
    uint8_t lo, hi;
  };
  // Full scale is 32767 on both sides: 0.5 gives 16383.5, cut to 16383 = 0x3FFF and stored as FF
  // 3F, while -1 gives -32767 = 0x8001 and not -32768.
  const Case cases[] = {
      {1.0f, 0xFF, 0x7F}, {-1.0f, 0x01, 0x80}, {0.5f, 0xFF, 0x3F}, {-0.5f, 0x01, 0xC0},
      {0.0f, 0x00, 0x00}, {1e-6f, 0x00, 0x00},  // truncated toward zero
      // Outside -1..1 the value holds at the ends instead of wrapping round; NaN is silence.
      {1.5f, 0xFF, 0x7F}, {-2.0f, 0x01, 0x80}, {inf, 0xFF, 0x7F}, {-inf, 0x01, 0x80}, {nan, 0x00, 0x00},
  };
  std::vector<float> samples;
  for (const Case& c : cases) samples.push_back(c.in);
  ASSERT_TRUE(SaveWav::Save(File(), Clip(samples, 1, 44100)));
  const std::string b = ReadBytes(File());
  ASSERT_EQ(b.size(), 44 + 2 * samples.size());
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("sample " + std::to_string(cases[i].in));
    EXPECT_EQ(uint8_t(b[44 + 2 * i]), cases[i].lo);
    EXPECT_EQ(uint8_t(b[45 + 2 * i]), cases[i].hi);
  }
}

TEST_F(SaveWavTest, EveryChannelIsWrittenAsTheHeaderSays) {
  // Three stereo frames: the header announces 12 data bytes and they are all there, in order.
  ClipRef clip = Clip({0.5f, -0.5f, 1.f, -1.f, 0.f, 0.5f}, 2, 22050);
  ASSERT_TRUE(SaveWav::Save(File(), clip));
  const std::string b = ReadBytes(File());
  // 44 + 3 frames * 2 channels * 2 bytes. The block align is one whole frame, 4 bytes, and the
  // byte rate is 22050 * 4 = 88200.
  ASSERT_EQ(b.size(), 56u);
  EXPECT_EQ(U32(b, 4), 48u);
  EXPECT_EQ(U16(b, 22), 2u);
  EXPECT_EQ(U32(b, 24), 22050u);
  EXPECT_EQ(U32(b, 28), 88200u);
  EXPECT_EQ(U16(b, 32), 4u);
  EXPECT_EQ(U32(b, 40), 12u);
  const int16_t want[] = {16383, -16383, 32767, -32767, 0, 16383};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(int16_t(U16(b, 44 + 2 * i)), want[i]) << "sample " << i;
}

TEST_F(SaveWavTest, EmptyClipIsJustTheHeader) {
  ASSERT_TRUE(SaveWav::Save(File(), AudioClip::Create("voice", 0, 1, 44100)));
  const std::string b = ReadBytes(File());
  ASSERT_EQ(b.size(), 44u);
  // With no data the RIFF size is what remains of the header after its first eight bytes, 44 - 8.
  EXPECT_EQ(U32(b, 4), 36u);
  EXPECT_EQ(U32(b, 40), 0u);
}

TEST_F(SaveWavTest, OverwritingALongerFileLeavesExactlyTheNewOne) {
  ASSERT_TRUE(SaveWav::Save(File(), AudioClip::Create("long", 1000, 1, 44100)));
  ASSERT_TRUE(SaveWav::Save(File(), AudioClip::Create("short", 10, 1, 44100)));
  // 44 + 10 * 2. The first save wrote 1000 samples, 2044 bytes, so a write that did not drop the
  // old contents would show up in the size.
  EXPECT_EQ(fs::file_size(File()), 64u);
}

TEST_F(SaveWavTest, MissingFoldersAreCreated) {
  const std::string path = dir.path + "/a/b/animal.wav";
  ASSERT_TRUE(SaveWav::Save(path, AudioClip::Create("voice", 5, 1, 44100)));
  EXPECT_EQ(fs::file_size(path), 54u);
}

TEST_F(SaveWavTest, OnlyTheFinishedFileIsLeft) {
  ASSERT_TRUE(SaveWav::Save(File(), AudioClip::Create("voice", 5, 1, 44100)));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"animal.wav"});
}

TEST_F(SaveWavTest, FailuresAreReportedAndLeaveNothing) {
  // A regular file where a folder should be: no permission bits involved, so it holds as root.
  { std::ofstream(dir.path + "/blocker") << "x"; }
  struct Case {
    const char* what;
    std::string path;
    ClipRef clip;
  };
  const Case cases[] = {
      {"folder is a file", dir.path + "/blocker/animal.wav", AudioClip::Create("voice", 5, 1, 44100)},
      {"deeper under a file", dir.path + "/blocker/x/y/animal.wav", AudioClip::Create("voice", 5, 1, 44100)},
      {"path is a folder", dir.path, AudioClip::Create("voice", 5, 1, 44100)},
      {"no clip", File(), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(SaveWav::Save(c.path, c.clip, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(SaveWav::Save(c.path, c.clip));  // the error text is optional
  }
  // The one name left also shows that the call without a clip made no empty animal.wav, and that
  // no failed attempt left a partial file or folder in the directory.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"blocker"});
}

}  // namespace

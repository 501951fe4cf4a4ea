/*
 * Checks the 16-bit PCM WAV encoder and decoder, partly against bytes built by hand, because a
 * mistake made by both would cancel out in a round trip. The builders nest: numbers go into chunk
 * bodies, chunks into a RIFF file, and the refusal cases bend one piece of a good file at a time.
 * The Read helpers go the other way and pick header fields out of encoded bytes. A refused file
 * must give a null clip and a text that names the reason.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/audio/Wav.h"
#include "engine/core/Log.h"

namespace {

// Little pieces for building WAV files by hand.
std::string U16(unsigned v) { return {char(v & 0xff), char((v >> 8) & 0xff)}; }
// Low half first, as WAV numbers are little-endian: 8000 is 0x1F40 and becomes the bytes 40 1F 00
// 00.
std::string U32(uint32_t v) { return U16(v & 0xffff) + U16(v >> 16); }
std::string Chunk(const std::string& id, const std::string& body) {
  std::string c = id + U32(uint32_t(body.size())) + body;
  // Chunks start at even offsets. The pad byte is not counted in the size, so "abc" claims 3 bytes
  // but takes up 4.
  if (body.size() % 2) c += '\0';
  return c;
}
// The block align is passed in and not derived, so that a test can build a header that contradicts
// itself. The body comes to 16 bytes.
std::string FmtBody(unsigned format, unsigned channels, uint32_t rate, unsigned bits,
                    unsigned blockAlign) {
  return U16(format) + U16(channels) + U32(rate) + U32(rate * blockAlign) + U16(blockAlign) +
         U16(bits);
}
std::string Fmt(unsigned channels = 1, uint32_t rate = 8000) {
  return Chunk("fmt ", FmtBody(1, channels, rate, 16, channels * 2));
}
std::string Pcm(std::initializer_list<int> values) {
  std::string s;
  // Going through int16_t gives the two's complement bits: -200 becomes 0xFF38.
  for (int v : values) s += U16(unsigned(uint16_t(int16_t(v))));
  return s;
}
// The RIFF size counts what follows the size field, so the 4 bytes of "WAVE" are in it and the
// first 8 bytes of the file are not.
std::string Riff(const std::string& chunks) { return "RIFF" + U32(uint32_t(4 + chunks.size())) + "WAVE" + chunks; }

uint32_t Read32(const std::string& s, size_t at) {
  // The cast to uint8_t comes first because char may be signed, and a byte such as 0xFF would
  // otherwise spread ones into the higher bits.
  auto b = [&](size_t i) { return uint32_t(uint8_t(s[at + i])); };
  return b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24);
}
unsigned Read16(const std::string& s, size_t at) {
  return unsigned(uint8_t(s[at])) | (unsigned(uint8_t(s[at + 1])) << 8);
}

TEST(WavTest, FloatToPcm16ClampsScalesAndTruncates) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float in;
    int16_t out;
  };
  // Values are clamped to -1..1, scaled by 32767 and cut toward zero: 0.5 gives 16383.5 and so
  // 16383, 0.99999 gives 32766. So -1 becomes -32767, and -32768 is not produced. NaN needs a rule
  // of its own, as converting it to an integer is undefined.
  const Case cases[] = {
      {0.f, 0},          {1.f, 32767},       {-1.f, -32767},     {0.5f, 16383},
      {-0.5f, -16383},   {2.f, 32767},       {-3.f, -32767},     {inf, 32767},
      {-inf, -32767},    {NAN, 0},           {-NAN, 0},          {1e-6f, 0},
      {-1e-6f, 0},       {0.99999f, 32766},  {-0.99999f, -32766}, {0.25f, 8191},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(FloatToPcm16(c.in), c.out);
  }
}

TEST(WavTest, HeaderFieldsForKnownClips) {
  struct Case {
    int channels, frequency;
    std::vector<float> samples;
    std::vector<int> pcm;
  };
  const Case cases[] = {
      {1, 44100, {0.5f, -0.5f, 1.f}, {16383, -16383, 32767}},
      {2, 22050, {0.f, -1.f, 0.25f, 3.f}, {0, -32767, 8191, 32767}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channels);
    const int frames = int(c.samples.size()) / c.channels;
    const std::string w = WavEncode16(c.samples.data(), frames, c.channels, c.frequency);
    const uint32_t dataBytes = uint32_t(c.samples.size() * 2);
    ASSERT_EQ(w.size(), 44 + dataBytes);
    EXPECT_EQ(w.substr(0, 4), "RIFF");
    // The header is 44 bytes and its first 8 are not counted, hence 36. For the mono case the data
    // is 6 bytes, the size field 42 and the whole file 50.
    EXPECT_EQ(Read32(w, 4), 36 + dataBytes);
    EXPECT_EQ(w.substr(8, 4), "WAVE");
    EXPECT_EQ(w.substr(12, 4), "fmt ");
    EXPECT_EQ(Read32(w, 16), 16u);
    EXPECT_EQ(Read16(w, 20), 1u);  // PCM
    EXPECT_EQ(Read16(w, 22), unsigned(c.channels));
    EXPECT_EQ(Read32(w, 24), uint32_t(c.frequency));
    // Bytes per second: for the stereo case 22050 * 2 channels * 2 bytes = 88200.
    EXPECT_EQ(Read32(w, 28), uint32_t(c.frequency * c.channels * 2));
    EXPECT_EQ(Read16(w, 32), unsigned(c.channels * 2));
    EXPECT_EQ(Read16(w, 34), 16u);
    EXPECT_EQ(w.substr(36, 4), "data");
    EXPECT_EQ(Read32(w, 40), dataBytes);
    for (size_t i = 0; i < c.pcm.size(); ++i) {
      EXPECT_EQ(int16_t(Read16(w, 44 + 2 * i)), c.pcm[i]) << "sample " << i;
    }
  }
}

TEST(WavTest, EncodeRefusesWhatItCannotWrite) {
  struct Case {
    int frames, channels, frequency;
  };
  // Nine channels and 384001 Hz lie just past the limits; eight channels are encoded in the round
  // trip below.
  const Case cases[] = {{1, 0, 8000}, {1, 9, 8000}, {1, 1, 0}, {1, 1, 384001}, {-1, 1, 8000}};
  const float samples[16] = {};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frames << " " << c.channels << " " << c.frequency);
    LogCapture log;
    EXPECT_EQ(WavEncode16(samples, c.frames, c.channels, c.frequency), "");
    EXPECT_TRUE(log.Contains("WavEncode16"));
  }
  // No frames is valid, even with a null pointer, and gives the bare header.
  EXPECT_EQ(WavEncode16(nullptr, 0, 1, 8000).size(), 44u);
}

TEST(WavTest, EncodeDecodeRoundTrip) {
  for (int channels : {1, 2, 8}) {
    SCOPED_TRACE(channels);
    const int frames = 301;
    ClipRef clip = AudioClip::Create("tone", frames, channels, 48000);
    ASSERT_NE(clip, nullptr);
    auto& s = clip->samples();
    // The ramp runs from -1.2 to just under 1.2, so both ends get clamped. s refers to the clip's
    // own samples, so the NaN set below is encoded too.
    for (size_t i = 0; i < s.size(); ++i) s[i] = -1.2f + 2.4f * float(i) / float(s.size());
    s[3] = NAN;

    const std::string bytes = WavEncode16(*clip);
    // Filled beforehand to show that a successful decode clears it.
    std::string error = "stale";
    ClipRef back = WavDecode(bytes, "copy", &error);
    ASSERT_NE(back, nullptr) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(back->name, "copy");
    EXPECT_EQ(back->frames(), frames);
    EXPECT_EQ(back->channels(), channels);
    EXPECT_EQ(back->frequency(), 48000);
    ASSERT_EQ(back->samples().size(), s.size());
    for (size_t i = 0; i < s.size(); ++i) {
      const float got = back->samples()[i];
      ASSERT_EQ(got, Pcm16ToFloat(FloatToPcm16(s[i]))) << i;
      // Encoding scales by 32767 and decoding by 32768, so the error stays under two steps.
      const float want = std::isnan(s[i]) ? 0.f : std::clamp(s[i], -1.f, 1.f);
      // The ratio of the two scales takes off at most one step and the truncation less than one
      // more.
      ASSERT_LT(std::fabs(got - want), 2.f / 32768) << i;
    }
  }
}

TEST(WavTest, DecodeReadsFullScaleSamples) {
  // Dividing by 32768 makes the lowest value exactly -1, while the highest stays one step below 1.
  // The null error pointer is allowed.
  ClipRef clip = WavDecode(Riff(Fmt() + Chunk("data", Pcm({-32768, 32767, 0, -1}))), "c", nullptr);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->samples(), (std::vector<float>{-1.f, 32767 / 32768.f, 0.f, -1 / 32768.f}));
}

TEST(WavTest, DecodeAcceptsWellFormedVariants) {
  // The second value is checked in each case that has frames; in stereo it is the right sample of
  // the first frame.
  const std::string data = Chunk("data", Pcm({100, -200, 300, -400}));
  struct Case {
    const char* name;
    std::string bytes;
    int frames, channels;
  };
  // With data before fmt, the decoder meets samples whose layout it does not know yet and must
  // come back to them once fmt is read.
  const Case cases[] = {
      {"plain mono", Riff(Fmt() + data), 4, 1},
      {"plain stereo", Riff(Fmt(2) + data), 2, 2},
      {"odd chunk padded before fmt", Riff(Chunk("LIST", "abc") + Fmt() + data), 4, 1},
      {"data before fmt", Riff(data + Fmt()), 4, 1},
      {"fmt with extension size", Riff(Chunk("fmt ", FmtBody(1, 1, 8000, 16, 2) + U16(0)) + data), 4, 1},
      {"bytes after the RIFF end", Riff(Fmt() + data) + "junk", 4, 1},
      {"missing last pad byte", [&] {
         // The one-byte body of "note" gets a pad byte, which is then removed, leaving 61 bytes.
         // The RIFF size is rewritten to 53 so that it matches, and only the missing pad is
         // unusual.
         std::string s = Riff(Fmt() + data + Chunk("note", "x"));
         s.pop_back();
         s.replace(4, 4, U32(uint32_t(s.size() - 8)));
         return s;
       }(), 4, 1},
      {"empty data", Riff(Fmt() + Chunk("data", "")), 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    ClipRef clip = WavDecode(c.bytes, "v", &error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->frames(), c.frames);
    EXPECT_EQ(clip->channels(), c.channels);
    EXPECT_EQ(clip->frequency(), 8000);
    if (c.frames > 0) {
      EXPECT_EQ(clip->samples()[1], -200 / 32768.f);
    }
  }
}

TEST(WavTest, DecodeRefusesMalformedFiles) {
  const std::string data = Chunk("data", Pcm({1, 2, 3, 4}));
  // This file is 52 bytes: 12 of RIFF header, 24 of fmt chunk and 16 of data chunk. Cutting at 30
  // lands inside the fmt body, and cutting at 16 leaves a chunk id with no size.
  const std::string good = Riff(Fmt() + data);
  // Takes the string by value, so good itself is not changed. The size field sits at offset 4.
  auto withRiffSize = [](std::string s, uint32_t size) {
    s.replace(4, 4, U32(size));
    return s;
  };
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;
  };
  // Lengths are checked against both the file and the RIFF size. A size of good.size() - 10 is 42,
  // which ends the RIFF at byte 50 while the data ends at 52, so the message names the RIFF size
  // and not the file. A claimed size of 0xFFFFFFFF would wrap if added to an offset in 32 bits.
  // "xyz" is shorter than the 8 bytes of a chunk header. In the partial frame case, 6 bytes do not
  // divide into stereo frames of 4.
  const Case cases[] = {
      {"zero-length file", "", "file is empty"},
      {"text file", "hello, this is not a sound", "not a RIFF/WAVE file"},
      {"RIFF but not WAVE", "RIFF" + U32(4) + "AVI ", "not a RIFF/WAVE file"},
      {"truncated RIFF header", good.substr(0, 10), "not a RIFF/WAVE file"},
      {"truncated fmt chunk", good.substr(0, 30), "'fmt ' chunk runs past the end of the file"},
      {"truncated chunk header", good.substr(0, 16), "truncated chunk header"},
      {"truncated data chunk", good.substr(0, good.size() - 2), "data chunk runs past the end of the file"},
      {"huge claimed data size", Riff(Fmt() + "data" + U32(0xFFFFFFFFu) + Pcm({1, 2})),
       "data chunk runs past the end of the file"},
      {"other chunk past the end", Riff(Fmt() + "LIST" + U32(1000) + "abcd"),
       "'LIST' chunk runs past the end of the file"},
      {"RIFF size past the end", withRiffSize(good, 4000), "RIFF size runs past the end of the file"},
      {"RIFF size cuts the data", withRiffSize(good, uint32_t(good.size() - 10)),
       "data chunk runs past the RIFF size"},
      {"stray bytes in the RIFF", Riff(Fmt() + data + "xyz"), "truncated chunk header"},
      {"float format", Riff(Chunk("fmt ", FmtBody(3, 1, 8000, 32, 4)) + data), "unsupported format tag 3"},
      {"extensible format", Riff(Chunk("fmt ", FmtBody(0xFFFE, 1, 8000, 16, 2) + U16(22) + std::string(22, '\0')) + data),
       "unsupported format tag 65534"},
      {"8-bit", Riff(Chunk("fmt ", FmtBody(1, 1, 8000, 8, 1)) + data), "8 bits"},
      {"24-bit", Riff(Chunk("fmt ", FmtBody(1, 1, 8000, 24, 3)) + Chunk("data", Pcm({1, 2, 3}))), "24 bits"},
      {"fmt chunk too short", Riff(Chunk("fmt ", FmtBody(1, 1, 8000, 16, 2).substr(0, 14)) + data),
       "fmt chunk too short"},
      {"no fmt chunk", Riff(data), "no fmt chunk"},
      {"no data chunk", Riff(Fmt()), "no data chunk"},
      {"two fmt chunks", Riff(Fmt() + Fmt() + data), "more than one fmt chunk"},
      {"two data chunks", Riff(Fmt() + data + data), "more than one data chunk"},
      {"no channels", Riff(Chunk("fmt ", FmtBody(1, 0, 8000, 16, 0)) + data), "channel count 0"},
      {"nine channels", Riff(Chunk("fmt ", FmtBody(1, 9, 8000, 16, 18)) + data), "channel count 9"},
      {"zero rate", Riff(Chunk("fmt ", FmtBody(1, 1, 0, 16, 2)) + data), "sample rate 0"},
      {"rate too high", Riff(Fmt(1, 384001) + data), "sample rate 384001"},
      {"wrong block align", Riff(Chunk("fmt ", FmtBody(1, 2, 8000, 16, 2)) + data), "block align 2"},
      {"partial frame", Riff(Fmt(2) + Chunk("data", Pcm({1, 2, 3}))), "not a whole number of frames"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_EQ(WavDecode(c.bytes, "bad", &error), nullptr);
    EXPECT_NE(error.find(c.error), std::string::npos) << "error was: " << error;
    // The same refusal must work when the caller does not ask for the reason.
    EXPECT_EQ(WavDecode(c.bytes, "bad", nullptr), nullptr);
  }
}

TEST(WavTest, DecodeRefusesFilesOverTheSizeLimit) {
  std::string big = WavEncode16(nullptr, 0, 1, 8000);
  // The added zeros lie after the RIFF end, where extra bytes are otherwise accepted, so only the
  // size limit can refuse this file.
  big.resize(kWavMaxFileBytes + 1);
  std::string error;
  EXPECT_EQ(WavDecode(big, "big", &error), nullptr);
  EXPECT_EQ(error, "file is larger than 256 MiB");
}

}  // namespace

/*
 * Checks which clip shapes can be created, how a clip built from a maker function fills itself,
 * and how reads and writes are bounds-checked. GetData and SetData take a count in samples but an
 * offset in frames, so the numbers in the calls mix two units. Refusals are checked by the return
 * value and also through a LogCapture opened before the call.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <utility>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace {

// Level and text must match on the same line, so the right words logged at another level do not
// count.
bool LoggedAt(const LogCapture& log, LogLevel level, std::string_view part) {
  for (const LogLine& l : log.lines()) {
    if (l.level == level && l.text.find(part) != std::string::npos) return true;
  }
  return false;
}

TEST(AudioClipTest, CreateRejectsBadShapes) {
  struct Case {
    int frames, channels, frequency;
    const char* why;
  };
  // INT_MAX frames of 8 channels is about 17 billion samples, more than an int can count, so the
  // last case expects a refusal and not a wrapped size.
  const Case cases[] = {
      {-1, 1, 44100, "frames"},          {10, 0, 44100, "channels"},
      {10, -2, 44100, "channels"},       {10, 1, 0, "frequency"},
      {10, 1, -44100, "frequency"},      {INT_MAX, 8, 44100, "too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    LogCapture log;
    EXPECT_EQ(AudioClip::Create("bad", c.frames, c.channels, c.frequency), nullptr);
    EXPECT_TRUE(LoggedAt(log, LogLevel::Error, c.why));
    EXPECT_TRUE(LoggedAt(log, LogLevel::Error, "bad"));
  }
}

TEST(AudioClipTest, CreateGivesSilentClipOfTheAskedShape) {
  ClipRef clip = AudioClip::Create("voice", 22050, 2, 44100);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->name, "voice");
  EXPECT_EQ(clip->frames(), 22050);
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->frequency(), 44100);
  // 22050 frames at 44100 Hz last 0.5 s. The sample count below is 22050 * 2 = 44100, which equals
  // the rate only by coincidence.
  EXPECT_FLOAT_EQ(clip->length(), 0.5f);
  ASSERT_EQ(clip->samples().size(), 44100u);
  for (float s : clip->samples()) ASSERT_EQ(s, 0.f);

  // Zero frames is a valid shape, unlike the -1 refused above.
  ClipRef empty = AudioClip::Create("empty", 0, 1, 8000);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->frames(), 0);
  EXPECT_EQ(empty->length(), 0.f);
}

// A deferred clip has its shape at once and makes its samples once, on the first use of them;
// what the maker gives is fitted to the clip's length.
TEST(AudioClipTest, ADeferredClipMakesItsSamplesOnceWhenFirstNeeded) {
  struct Case {
    const char* name;
    std::vector<float> made;
    std::function<void(AudioClip&)> use;
    std::vector<float> seen;
  };
  // The clip is 2 frames of 2 channels, so 4 samples: a maker giving 2 is padded with zeros and
  // one giving 6 is cut. The SetData case shows that the maker runs before the write, since 2, 3
  // and 4 survive next to the new 9.
  const Case cases[] = {
      {"samples", {1, 2, 3, 4}, [](AudioClip& c) { (void)c.samples(); }, {1, 2, 3, 4}},
      {"const samples", {1, 2, 3, 4}, [](AudioClip& c) { (void)std::as_const(c).samples(); }, {1, 2, 3, 4}},
      {"GetData", {1, 2, 3, 4}, [](AudioClip& c) { float f[2]; EXPECT_TRUE(c.GetData(f, 2, 1)); }, {1, 2, 3, 4}},
      {"SetData", {1, 2, 3, 4}, [](AudioClip& c) { const float f[] = {9}; EXPECT_TRUE(c.SetData(f, 1, 0)); },
       {9, 2, 3, 4}},
      {"too short", {1, 2}, [](AudioClip& c) { (void)c.samples(); }, {1, 2, 0, 0}},
      {"too long", {1, 2, 3, 4, 5, 6}, [](AudioClip& c) { (void)c.samples(); }, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int runs = 0;
    ClipRef clip = AudioClip::CreateDeferred("later", 2, 2, 8000, [&] {
      ++runs;
      return c.made;
    });
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->frames(), 2);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_FLOAT_EQ(clip->length(), 2.f / 8000);
    EXPECT_EQ(runs, 0);
    c.use(*clip);
    // Checked before samples() is read below, because that read would itself run the maker and
    // hide a use that did not.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(clip->samples(), c.seen);
    EXPECT_EQ(clip->frames(), 2);
    EXPECT_EQ(runs, 1);
  }
  LogCapture log;
  // The shape is checked at creation, not put off until the samples are needed.
  EXPECT_EQ(AudioClip::CreateDeferred("bad", -1, 1, 8000, [] { return std::vector<float>{}; }), nullptr);
  EXPECT_TRUE(LoggedAt(log, LogLevel::Error, "frames"));
  ClipRef plain = AudioClip::CreateDeferred("no maker", 3, 1, 8000, nullptr);  // a silent clip
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->samples(), std::vector<float>(3, 0.f));
}

TEST(AudioClipTest, SetAndGetDataWorkAtAFrameOffset) {
  ClipRef clip = AudioClip::Create("c", 4, 2, 8000);
  ASSERT_NE(clip, nullptr);
  const float in[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};  // two and a half frames
  // Offset 1 skips one stereo frame, so the five samples land at indices 2 to 6 and index 7 stays
  // 0.
  ASSERT_TRUE(clip->SetData(in, 5, 1));
  EXPECT_EQ(clip->samples(), (std::vector<float>{0, 0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0}));

  float out[3] = {};
  ASSERT_TRUE(clip->GetData(out, 3, 2));
  EXPECT_EQ(out[0], 0.3f);
  EXPECT_EQ(out[1], 0.4f);
  EXPECT_EQ(out[2], 0.5f);

  // Exactly up to the end, and nothing at the end, are both inside the clip.
  float all[8];
  EXPECT_TRUE(clip->GetData(all, 8, 0));
  // With a count of 0 a null buffer is accepted, and offset 4 equals the frame count.
  EXPECT_TRUE(clip->GetData(nullptr, 0, 4));
  EXPECT_TRUE(clip->SetData(nullptr, 0, 4));
}

TEST(AudioClipTest, OutOfRangeRequestsAreRefusedWhole) {
  struct Case {
    const char* name;
    int offset;
    size_t count;
    bool nullBuffer;
  };
  // A stereo clip of 4 frames holds 8 samples.
  const Case cases[] = {
      {"negative offset", -1, 1, false},
      {"offset past the end", 5, 0, false},
      {"count past the end", 2, 5, false},
      {"count past the end at the end", 4, 1, false},
      {"count past the end from the start", 0, 9, false},
      {"huge count", 1, size_t(-1), false},
      {"null buffer", 0, 2, true},
  };
  // Offset 2 leaves 2 frames, or 4 samples, so 5 is one too many. For the huge count, adding the
  // offset's 2 samples to size_t(-1) would wrap to 1 and look in range.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClipRef clip = AudioClip::Create("clip", 4, 2, 8000);
    ASSERT_NE(clip, nullptr);
    // The buffer is larger than the clip, so a wrongly accepted 9-sample read would show as
    // changed 7s and not as an overrun.
    std::vector<float> buffer(16, 7.f);
    float* ptr = c.nullBuffer ? nullptr : buffer.data();
    {
      LogCapture log;
      EXPECT_FALSE(clip->GetData(ptr, c.count, c.offset));
      EXPECT_TRUE(LoggedAt(log, LogLevel::Warning, "GetData"));
      EXPECT_TRUE(LoggedAt(log, LogLevel::Warning, "clip"));
    }
    for (float v : buffer) ASSERT_EQ(v, 7.f);
    {
      LogCapture log;
      EXPECT_FALSE(clip->SetData(ptr, c.count, c.offset));
      EXPECT_TRUE(LoggedAt(log, LogLevel::Warning, "SetData"));
    }
    for (float v : clip->samples()) ASSERT_EQ(v, 0.f);
  }
}

TEST(AudioClipTest, FramesFollowTheSampleVector) {
  ClipRef clip = AudioClip::Create("c", 10, 2, 8000);
  ASSERT_NE(clip, nullptr);
  // 7 / 2 gives 3 frames, yet the stray sample can still be read: the limit is the sample count,
  // so 7 passes and 8 does not.
  clip->samples().resize(7);  // three whole frames and a stray sample
  EXPECT_EQ(clip->frames(), 3);
  float out[8];
  LogCapture log;
  EXPECT_FALSE(clip->GetData(out, 8, 0));
  EXPECT_TRUE(clip->GetData(out, 7, 0));
}

}  // namespace

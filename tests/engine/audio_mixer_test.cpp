/*
 * Checks how MixVoice adds a clip into a caller's buffer and how WavRecorder turns appended float
 * frames into a file. MixVoice takes a start position in clip frames and returns where it stopped;
 * a caller that mixes in pieces passes that value to the next call. It adds to what the buffer
 * already holds, so an Out starts at zero. The recorder tests work in a directory of their own,
 * made before the test and removed after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/audio/Mixer.h"
#include "engine/audio/Wav.h"
#include "engine/core/Log.h"

namespace {

// The whole sample vector is replaced after creation, so the samples must be whole frames for the
// shape to hold. The clip is not checked for null, and channels must be above zero for the
// division.
ClipRef MakeClip(std::vector<float> samples, int channels, int frequency) {
  ClipRef clip = AudioClip::Create("clip", int(samples.size()) / channels, channels, frequency);
  clip->samples() = std::move(samples);
  return clip;
}

// An output buffer that owns its samples.
struct Out {
  std::vector<float> data;
  // Points into data, so data must be declared first to be built first. A copied Out would still
  // mix into the samples of the one it was copied from.
  MixBuffer buffer;
  Out(int frames, int channels, int frequency)
      : data(size_t(frames) * size_t(channels), 0.f),
        buffer{data.data(), frames, channels, frequency} {}
};

TEST(MixerTest, OneShotStopsAtItsEndAndLoopWrapsAround) {
  ClipRef clip = MakeClip({1, 2, 3, 4}, 1, 8000);
  struct Case {
    bool loop;
    double start;
    std::vector<float> out;
    double position;
    bool playedOut;
  };
  // Clip and output share a rate, so each output frame moves the position by one. Starting at 9 in
  // a loop of 4 wraps to 1, which plays the 2 first; six frames on, 1 + 6 = 7 wraps to 3. A
  // one-shot's position stops at 4.
  const Case cases[] = {
      {false, 0, {1, 2, 3, 4, 0, 0}, 4, true},
      {false, 2, {3, 4, 0, 0, 0, 0}, 4, true},
      {false, 4, {0, 0, 0, 0, 0, 0}, 4, true},
      {true, 0, {1, 2, 3, 4, 1, 2}, 2, false},
      {true, 3, {4, 1, 2, 3, 4, 1}, 1, false},
      {true, 9, {2, 3, 4, 1, 2, 3}, 3, false},  // a position past the end wraps first
      {false, -5, {1, 2, 3, 4, 0, 0}, 4, true},  // a negative position starts at 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "loop " << c.loop << " from " << c.start);
    Out out(6, 1, 8000);
    MixResult r = MixVoice(*clip, c.start, 1.f, c.loop, out.buffer);
    EXPECT_EQ(out.data, c.out);
    EXPECT_EQ(r.position, c.position);
    EXPECT_EQ(r.playedOut, c.playedOut);
  }
}

TEST(MixerTest, OneShotEndingWithTheBufferHasPlayedOut) {
  ClipRef clip = MakeClip({1, 2, 3, 4}, 1, 8000);
  Out out(4, 1, 8000);
  MixResult r = MixVoice(*clip, 0, 1.f, false, out.buffer);
  // The end is reported by the call that uses up the last frame, not by a later call that finds
  // nothing left.
  EXPECT_TRUE(r.playedOut);
  EXPECT_EQ(out.data, (std::vector<float>{1, 2, 3, 4}));
}

TEST(MixerTest, VolumeScalesAndVoicesAdd) {
  ClipRef a = MakeClip({0.5f, -0.5f, 1.f}, 1, 8000);
  ClipRef b = MakeClip({0.25f, 0.25f, 0.25f}, 1, 8000);
  Out out(3, 1, 8000);
  MixVoice(*a, 0, 0.5f, false, out.buffer);
  MixVoice(*b, 0, 2.f, false, out.buffer);
  // First sample: 0.5 * 0.5 + 0.25 * 2 = 0.75. The second mix adds to the first and does not
  // replace it.
  EXPECT_EQ(out.data, (std::vector<float>{0.75f, 0.25f, 1.f}));

  Out silent(3, 1, 8000);
  // A NaN volume must count as silence; multiplied in, it would turn the whole buffer into NaN.
  MixResult r = MixVoice(*a, 0, NAN, false, silent.buffer);
  EXPECT_EQ(silent.data, (std::vector<float>{0, 0, 0}));
  EXPECT_TRUE(r.playedOut);  // a silent voice still plays through its clip
}

TEST(MixerTest, ChannelMapping) {
  struct Case {
    const char* name;
    std::vector<float> clip;
    int clipChannels, outChannels;
    std::vector<float> out;
  };
  // Going to mono averages the channels: (1 + 0) / 2 = 0.5 and (0.5 - 0.5) / 2 = 0. Extra output
  // channels repeat the clip's in turn, and clip channels beyond the output's are dropped.
  const Case cases[] = {
      {"mono to stereo", {0.5f, -1.f}, 1, 2, {0.5f, 0.5f, -1.f, -1.f}},
      {"stereo to mono", {1.f, 0.f, 0.5f, -0.5f}, 2, 1, {0.5f, 0.f}},
      {"stereo to stereo", {1.f, 0.f, 0.5f, -0.5f}, 2, 2, {1.f, 0.f, 0.5f, -0.5f}},
      {"stereo to four", {1.f, 2.f}, 2, 4, {1.f, 2.f, 1.f, 2.f}},
      {"four to stereo", {1.f, 2.f, 3.f, 4.f}, 4, 2, {1.f, 2.f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClipRef clip = MakeClip(c.clip, c.clipChannels, 8000);
    Out out(clip->frames(), c.outChannels, 8000);
    MixVoice(*clip, 0, 1.f, false, out.buffer);
    EXPECT_EQ(out.data, c.out);
  }
}

TEST(MixerTest, ResamplingChangesHowLongAClipPlays) {
  struct Case {
    int clipRate, outRate, clipFrames;
  };
  const Case cases[] = {
      {22050, 44100, 100}, {48000, 24000, 100}, {44100, 44100, 100},
      {44100, 48000, 441}, {8000, 44100, 80},   {96000, 44100, 960},
  };
  for (Resample mode : {Resample::Nearest, Resample::Linear}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.clipRate << " -> " << c.outRate << " mode "
                                      << int(mode));
      ClipRef clip = MakeClip(std::vector<float>(size_t(c.clipFrames), 1.f), 1, c.clipRate);
      // Mix in small buffers until the clip has played out and count the frames it filled.
      double position = 0;
      int played = 0;
      bool done = false;
      // The bound makes a clip that never ends fail the check below and not hang the test. Buffers
      // of 64 frames make a 200-frame result span four calls, so the fractional position has to
      // carry over.
      for (int chunk = 0; chunk < 1000 && !done; ++chunk) {
        Out out(64, 1, c.outRate);
        MixResult r = MixVoice(*clip, position, 1.f, false, out.buffer, mode);
        // The clip is all ones and the buffer starts at zero, so counting ones counts the frames
        // that were filled.
        for (float v : out.data) played += v == 1.f;
        position = r.position;
        done = r.playedOut;
      }
      ASSERT_TRUE(done);
      const double expected = double(c.clipFrames) * c.outRate / c.clipRate;
      // 441 frames from 44100 to 48000 Hz should fill 480. The one-frame tolerance also means that
      // linear mode must hold the last value: at 8000 to 44100 Hz the stretch after the last clip
      // frame is about five output frames, too many to lose to a fade.
      EXPECT_NEAR(played, expected, 1.0);
    }
  }
}

TEST(MixerTest, NearestAndLinearResampling) {
  ClipRef clip = MakeClip({0.f, 1.f, 0.f}, 1, 4000);
  Out nearest(6, 1, 8000), linear(6, 1, 8000);
  MixVoice(*clip, 0, 1.f, false, nearest.buffer, Resample::Nearest);
  MixVoice(*clip, 0, 1.f, false, linear.buffer, Resample::Linear);
  // The step is half a clip frame, so positions run 0, 0.5, 1, 1.5, 2, 2.5. Nearest rounds halves
  // up, so 0.5 already gives the 1; linear gives the average of the two neighbours.
  EXPECT_EQ(nearest.data, (std::vector<float>{0.f, 1.f, 1.f, 0.f, 0.f, 0.f}));
  EXPECT_EQ(linear.data, (std::vector<float>{0.f, 0.5f, 1.f, 0.5f, 0.f, 0.f}));

  // A looping clip interpolates across its end toward its first frame.
  ClipRef loop = MakeClip({0.f, 1.f}, 1, 4000);
  Out wrapped(6, 1, 8000);
  MixVoice(*loop, 0, 1.f, true, wrapped.buffer, Resample::Linear);
  // Position 1.5 lies between the last frame, 1, and the first, 0, hence 0.5.
  EXPECT_EQ(wrapped.data, (std::vector<float>{0.f, 0.5f, 1.f, 0.5f, 0.f, 0.5f}));
}

TEST(MixerTest, MixingInPiecesMatchesOneBigMix) {
  // 997 frames at 22050 Hz fill about 2170 frames at 48000 Hz, so the 3000 mixed below run past
  // the one-shot's end and through the loop's wrap.
  std::vector<float> wave(997);
  for (size_t i = 0; i < wave.size(); ++i) wave[i] = std::sin(float(i) * 0.05f);
  ClipRef clip = MakeClip(wave, 1, 22050);
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop);
    Out whole(3000, 2, 48000);
    MixResult all = MixVoice(*clip, 0, 1.f, loop, whole.buffer);
    Out pieces(3000, 2, 48000);
    double position = 0;
    for (int start = 0; start < 3000; start += 100) {
      // start counts frames, so the pointer moves by two floats for each.
      MixBuffer part{pieces.data.data() + start * 2, 100, 2, 48000};
      position = MixVoice(*clip, position, 1.f, loop, part).position;
    }
    for (size_t i = 0; i < whole.data.size(); ++i) {
      ASSERT_NEAR(pieces.data[i], whole.data[i], 1e-5f) << i;
    }
    EXPECT_NEAR(position, all.position, 1e-6);
  }
}

TEST(MixerTest, BadBuffersAndEmptyClipsAreLeftAlone) {
  ClipRef clip = MakeClip({1, 1}, 1, 8000);
  std::vector<float> data(4, 0.f);
  const MixBuffer bad[] = {
      {nullptr, 2, 1, 8000}, {data.data(), 0, 1, 8000}, {data.data(), 2, 0, 8000},
      {data.data(), 2, 1, 0},
  };
  for (const MixBuffer& b : bad) {
    // Starting at 1 shows that a bad buffer leaves the position where it was; from 0, a reset
    // would go unnoticed.
    MixResult r = MixVoice(*clip, 1, 1.f, false, b);
    EXPECT_EQ(r.position, 1);
    EXPECT_FALSE(r.playedOut);
  }
  EXPECT_EQ(data, (std::vector<float>(4, 0.f)));

  ClipRef empty = AudioClip::Create("empty", 0, 1, 8000);
  Out out(2, 1, 8000);
  EXPECT_TRUE(MixVoice(*empty, 0, 1.f, false, out.buffer).playedOut);
  // A loop does not report an end even with no frames, and the call must return without trying to
  // wrap around a length of zero.
  EXPECT_FALSE(MixVoice(*empty, 0, 1.f, true, out.buffer).playedOut);
  EXPECT_EQ(out.data, (std::vector<float>{0, 0}));
}

class WavRecorderTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep parallel runs apart; the removal below clears what an
    // earlier process with the same id may have left.
    dir_ = std::filesystem::temp_directory_path() /
           ("vp_audio_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  static std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
  }
  std::filesystem::path dir_;
};

TEST_F(WavRecorderTest, WritesWhatWasAppended) {
  WavRecorder rec(2, 44100);
  const float first[] = {0.5f, -0.5f, 0.25f, -0.25f};
  const float second[] = {1.f, -1.f};
  // Counts are in frames: four floats in stereo are 2, and the next call adds 1.
  rec.Append(first, 2);
  rec.Append(second, 1);
  EXPECT_EQ(rec.frames(), 3);
  const std::string path = (dir_ / "out.wav").string();
  ASSERT_TRUE(rec.WriteFile(path));
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));

  const std::string bytes = ReadAll(path);
  EXPECT_EQ(bytes, rec.Encode());
  std::string error;
  ClipRef clip = WavDecode(bytes, "out", &error);
  ASSERT_NE(clip, nullptr) << error;
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->frequency(), 44100);
  EXPECT_EQ(clip->frames(), 3);
  // Index 4 is the left sample of the third frame. Full scale is stored as 32767 and -32767, both
  // divided by 32768 on reading.
  EXPECT_EQ(clip->samples()[4], Pcm16ToFloat(32767));
  EXPECT_EQ(clip->samples()[5], Pcm16ToFloat(-32767));
}

TEST_F(WavRecorderTest, FailedWriteIsReportedAndKeepsTheOldFile) {
  WavRecorder rec(1, 8000);
  const float s[] = {0.5f};
  rec.Append(s, 1);
  {
    LogCapture log;
    // The parent directory does not exist, so the file cannot be created.
    EXPECT_FALSE(rec.WriteFile((dir_ / "missing" / "out.wav").string()));
    EXPECT_TRUE(log.Contains("cannot write"));
  }
  // A directory in the way of the rename: the write fails and what was there stays.
  const std::filesystem::path blocked = dir_ / "blocked.wav";
  std::filesystem::create_directories(blocked / "keep");
  {
    LogCapture log;
    EXPECT_FALSE(rec.WriteFile(blocked.string()));
    EXPECT_TRUE(log.Contains("cannot write"));
  }
  EXPECT_TRUE(std::filesystem::exists(blocked / "keep"));
  EXPECT_FALSE(std::filesystem::exists(blocked.string() + ".part"));

  // A recorder with zero channels can be built; the failure comes at WriteFile, which must leave
  // no file behind.
  WavRecorder wrong(0, 8000);
  LogCapture log;
  EXPECT_FALSE(wrong.WriteFile((dir_ / "zero.wav").string()));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "zero.wav"));
}

}  // namespace

// Sources on the clock, the global pause, the microphone, the permission and clip loading.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/audio/AudioSource.h"
#include "engine/audio/Microphone.h"
#include "engine/audio/Wav.h"
#include "engine/core/Time.h"
#include "engine/storage/ClipLoader.h"
#include "engine/storage/Files.h"
#include "support/Run.h"
#include "support/World.h"

namespace {
// The constant 0.25 lets a test compare a mixed sample without knowing which part of the clip it
// came from.
ClipRef Tone(float seconds, int rate = 44100) {
  auto c = AudioClip::Create("tone", int(seconds * float(rate)), 1, rate);
  for (size_t i = 0; i < c->samples().size(); ++i) c->samples()[i] = 0.25f;
  return c;
}

struct Loader : Behaviour {
  ClipLoadResult result;
  // Set after result is stored, so a test may read result once this is true.
  bool finished = false;
  // The path is taken by value so that the routine keeps its own copy while it is suspended.
  Routine Load(std::string path) {
    result = co_await LoadLocalClip(path);
    finished = true;
  }
};
}  // namespace

class AudioRuntimeTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The input and the permission are static state that tests here replace, so they are put back
    // before each test, once the base class has set up its world.
    Microphone::SetInput(MakeToneMicrophone());
    Permission::Reset();
  }
  AudioSource* Source() { return SceneObject::Create("src")->AddComponent<AudioSource>(); }
};

TEST_F(AudioRuntimeTest, OneShotClipPlaysOutByTheClockAndLoopsDoNot) {
  auto* once = Source();
  once->clip = Tone(0.5f);
  once->Play();
  auto* looping = Source();
  looping->clip = Tone(0.5f);
  looping->loop = true;
  looping->Play();
  // The clip lasts 0.5 s, so it is still playing at 0.4 s and over at 0.6 s, while the looping one
  // has gone past its end and continues.
  Seconds(0.4);
  EXPECT_TRUE(once->isPlaying());
  Seconds(0.2);
  EXPECT_FALSE(once->isPlaying());
  EXPECT_TRUE(looping->isPlaying());
  looping->Stop();
  EXPECT_FALSE(looping->isPlaying());
}

TEST_F(AudioRuntimeTest, TimeScaleDoesNotSlowAudioButTheGlobalPauseStopsIt) {
  auto* s = Source();
  s->clip = Tone(0.5f);
  s->Play();
  Time::timeScale = 0;
  // Scaled time stands still here, yet the 0.5 s clip runs out.
  Seconds(0.6);
  EXPECT_FALSE(s->isPlaying());
  Time::timeScale = 1;
  s->Play();
  AudioListener::pause = true;
  // Twice the clip's length passes under the pause and the source still counts as playing; its
  // time goes on only after the pause is lifted.
  Seconds(1.0);
  EXPECT_TRUE(s->isPlaying());
  AudioListener::pause = false;
  Seconds(0.6);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioRuntimeTest, DisabledSourceIsSilentAndRefusesToPlay) {
  auto* s = Source();
  s->clip = Tone(1);
  s->loop = true;
  s->Play();
  s->SetEnabled(false);
  // Disabling ends the playing clip. Until the source is enabled again, Play does nothing and a
  // one-shot is not counted.
  EXPECT_FALSE(s->isPlaying());
  s->Play();
  EXPECT_FALSE(s->isPlaying());
  s->PlayOneShot(Tone(1));
  EXPECT_EQ(s->oneShotCount(), 0);
  s->SetEnabled(true);
  s->PlayOneShot(Tone(1));
  s->PlayOneShot(Tone(1));
  EXPECT_EQ(s->oneShotCount(), 2);  // overlapping
  // Stop ends one-shots as well as the main clip.
  s->Stop();
  EXPECT_EQ(s->oneShotCount(), 0);
}

TEST_F(AudioRuntimeTest, MixedOutputCarriesWhatPlays) {
  std::vector<float> out;
  // The callback gets interleaved stereo, so s points to frames * 2 floats. It holds out by
  // reference and must be removed before out goes away.
  int id = AudioSystem::Get().AddOutput([&](const float* s, int frames) { out.insert(out.end(), s, s + frames * 2); });
  auto* s = Source();
  s->clip = Tone(2);
  s->Play();
  Seconds(0.5);
  AudioSystem::Get().RemoveOutput(id);
  // The bound is 29400 floats, or 14700 stereo frames: a loose minimum for half a second. The
  // value is taken from the middle, away from the start and end of playback.
  ASSERT_GT(out.size(), 44100u * 2 / 3);
  EXPECT_NEAR(out[out.size() / 2], 0.25f, 0.01f);
}

TEST_F(AudioRuntimeTest, MicrophoneFillsInRealTimeAndStopsWhenTheClipIsFull) {
  ASSERT_FALSE(Microphone::devices().empty());
  ClipRef clip = Microphone::Start("", false, 1, 44100);
  ASSERT_NE(clip, nullptr);
  Seconds(0.5);
  int pos = Microphone::GetPosition("");
  // Half a second at 44100 Hz is 22050 frames; the 800 allowed either way are about 18 ms.
  EXPECT_NEAR(pos, 22050, 800);
  EXPECT_TRUE(Microphone::IsRecording(""));
  Seconds(0.6);
  // 1.1 s have passed for a clip of 1 s. The capture ends by itself and its position goes back to
  // 0, so 0 alone does not mean that nothing was recorded.
  EXPECT_FALSE(Microphone::IsRecording(""));
  EXPECT_EQ(Microphone::GetPosition(""), 0);
  float v = 0;
  clip->GetData(&v, 1, 44100 - 10);
  EXPECT_NE(v, 0.f);  // filled to the end
}

TEST_F(AudioRuntimeTest, CaptureOfAnImpossibleLengthOrRateIsRefused) {
  struct Case {
    int seconds, frequency;
  } cases[] = {{0, 44100}, {3601, 44100}, {1, 0}, {-1, 44100}, {3600, 2000000000}, {1, kWavMaxFrequency + 1}};
  // 3600 s at 2000000000 Hz would be 7.2 trillion frames, far more than an int can count. The last
  // case is one above the highest WAV rate.
  for (const auto& c : cases) {
    LogCapture log;
    EXPECT_EQ(Microphone::Start("", false, c.seconds, c.frequency), nullptr) << c.seconds << " " << c.frequency;
    EXPECT_TRUE(log.Contains("Microphone: a capture needs")) << c.seconds << " " << c.frequency;
    EXPECT_FALSE(Microphone::IsRecording(""));
  }
}

TEST_F(AudioRuntimeTest, CaptureIntoAClipShortenedMeanwhileEndsAtItsNewEnd) {
  ClipRef clip = Microphone::Start("", false, 1, 44100);
  ASSERT_NE(clip, nullptr);
  Seconds(0.5);
  // The capture is near frame 22050, so its next write would fall past the end of the shortened
  // vector. It has to notice this and stop, without growing the clip again.
  clip->samples().resize(1000);  // below the capture's position
  Seconds(0.1);
  EXPECT_FALSE(Microphone::IsRecording(""));
  EXPECT_EQ(clip->frames(), 1000);
}

TEST_F(AudioRuntimeTest, NoMicrophoneMeansNoCapture) {
  Microphone::SetInput(nullptr);
  EXPECT_TRUE(Microphone::devices().empty());
  EXPECT_EQ(Microphone::Start("", false, 1, 44100), nullptr);
  EXPECT_FALSE(Microphone::IsRecording(""));
}

TEST_F(AudioRuntimeTest, FileMicrophoneFeedsTheFileThenSilence) {
  TempDir dir;
  // 4410 frames are 0.1 s, less than the 0.3 s recorded below.
  std::vector<float> s(4410, 0.5f);
  std::string path = dir.path + "/in.wav";
  std::ofstream(path, std::ios::binary) << WavEncode16(s.data(), 4410, 1, 44100);
  std::string err;
  auto mic = MakeFileMicrophone(path, &err);
  ASSERT_NE(mic, nullptr) << err;
  Microphone::SetInput(std::move(mic));
  ClipRef clip = Microphone::Start("", false, 1, 44100);
  Seconds(0.3);
  std::vector<float> got(clip->frames());
  clip->GetData(got.data(), got.size(), 0);
  // 0.5 is stored as 16383 and read back over 32768, one step low, which the tolerance allows.
  // Frame 8000 lies after the file's 4410 frames but within the 13230 that 0.3 s cover.
  EXPECT_NEAR(got[100], 0.5f, 1.f / 16384);
  EXPECT_EQ(got[8000], 0.f);
  EXPECT_EQ(MakeFileMicrophone(dir.path + "/missing.wav", &err), nullptr);
  EXPECT_NE(err.find("missing.wav"), std::string::npos);
  // Too large to be a WAV file: refused by its size, before a byte is read.
  std::string huge = dir.path + "/huge.wav";
  std::ofstream(huge, std::ios::binary) << WavEncode16(s.data(), 4410, 1, 44100);
  // Growing the file leaves its valid WAV start in place, so only the size can be the reason for
  // the refusal.
  std::filesystem::resize_file(huge, kWavMaxFileBytes + 1);  // sparse
  EXPECT_EQ(MakeFileMicrophone(huge, &err), nullptr);
  EXPECT_NE(err.find("larger than 256 MiB"), std::string::npos) << err;
}

TEST_F(AudioRuntimeTest, PermissionRequestAnswersOnALaterFrame) {
  Permission::Configure(false, false);
  EXPECT_FALSE(Permission::HasUserAuthorizedPermission(Permission::Microphone));
  Permission::RequestUserPermission(Permission::Microphone);
  Frames(2);
  EXPECT_FALSE(Permission::HasUserAuthorizedPermission(Permission::Microphone));
  // The second argument decides how a request is answered. The answer must not show right after
  // the request, only once a frame has run.
  Permission::Configure(false, true);
  Permission::RequestUserPermission(Permission::Microphone);
  EXPECT_FALSE(Permission::HasUserAuthorizedPermission(Permission::Microphone));
  Frames(1);
  EXPECT_TRUE(Permission::HasUserAuthorizedPermission(Permission::Microphone));
}

TEST_F(AudioRuntimeTest, LocalClipLoadingGivesAClipOrAnErrorText) {
  TempDir dir;
  std::vector<float> s(441, 0.1f);
  std::string good = dir.path + "/good.wav", bad = dir.path + "/bad.wav";
  std::ofstream(good, std::ios::binary) << WavEncode16(s.data(), 441, 1, 44100);
  std::ofstream(bad, std::ios::binary) << "RIFF\x10\0\0\0WAVEjunk";
  struct Case {
    std::string path;
    bool ok;
  } cases[] = {{good, true}, {bad, false}, {dir.path + "/none.wav", false}};
  for (auto& c : cases) {
    auto* l = SceneObject::Create("loader")->AddComponent<Loader>();
    l->StartRoutine(l->Load(c.path));
    for (int i = 0; i < 5000 && !l->finished; ++i) {  // the file is read on another thread
      // The sleep gives the reading thread time and the frame lets the routine go on; both are
      // needed. 5000 rounds bound the wait at a little over five seconds.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      Frames(1);
    }
    ASSERT_TRUE(l->finished) << c.path;
    EXPECT_EQ(l->result.clip != nullptr, c.ok) << c.path;
    // A result holds either a clip or an error text, not both and not neither.
    EXPECT_EQ(l->result.error.empty(), c.ok) << c.path << " " << l->result.error;
    if (c.ok) {
      EXPECT_EQ(l->result.clip->frames(), 441);
    }
  }
}

// Loads asked for together are read one after another on one loader thread; each routine gets
// its own file's result, and a file over the size the caller allows is refused by its size.
TEST_F(AudioRuntimeTest, LoadsAskedForTogetherEachGetTheirOwnResult) {
  TempDir dir;
  std::vector<std::string> paths;
  std::vector<int> frames;
  for (int i = 0; i < 8; ++i) {
    paths.push_back(dir.path + "/v" + std::to_string(i) + ".wav");
    // Files 2 and 5 get 0, which marks them as not WAV. The others get 100, 200, 400 and so on,
    // all different, so a result handed to the wrong routine shows in its frame count.
    frames.push_back(i % 3 == 2 ? 0 : 100 * (i + 1));
    std::vector<float> s(size_t(std::max(frames.back(), 1)), 0.1f);
    std::ofstream(paths.back(), std::ios::binary) << (frames.back() ? WavEncode16(s.data(), frames.back(), 1, 44100)
                                                                    : std::string("not a wav"));
  }
  std::vector<Loader*> loaders;
  for (const std::string& p : paths) {
    loaders.push_back(SceneObject::Create("loader")->AddComponent<Loader>());
    loaders.back()->StartRoutine(loaders.back()->Load(p));
  }
  // Waiting for the last loader is enough because the files are read in the order asked for.
  for (int i = 0; i < 5000 && !loaders.back()->finished; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Frames(1);
  }
  for (size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(paths[i]);
    ASSERT_TRUE(loaders[i]->finished);
    if (frames[i]) {
      ASSERT_NE(loaders[i]->result.clip, nullptr) << loaders[i]->result.error;
      EXPECT_EQ(loaders[i]->result.clip->frames(), frames[i]);
      EXPECT_EQ(loaders[i]->result.clip->name, "v" + std::to_string(i));
    } else {
      EXPECT_EQ(loaders[i]->result.clip, nullptr);
      // rfind from position 0 tests whether the error starts with the file's path.
      EXPECT_EQ(loaders[i]->result.error.rfind(paths[i] + ": ", 0), 0u) << loaders[i]->result.error;
    }
  }
  std::string err;
  const auto size = Files::FileSize(paths[0]);
  ASSERT_TRUE(size);
  // The limit is inclusive: a file of exactly that size loads, and a limit one byte lower refuses
  // it.
  EXPECT_NE(WavReadFile(paths[0], "v", &err, size_t(*size)), nullptr) << err;
  EXPECT_EQ(WavReadFile(paths[0], "v", &err, size_t(*size) - 1), nullptr);
  EXPECT_EQ(err, paths[0] + ": file is larger than " + std::to_string(*size - 1) + " bytes");
}

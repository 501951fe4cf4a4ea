// The voice recorder: capture, pause, confirm, the voice file, what a recording switches off and
// brings back, and loading saved voices.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Scripts/AnimalPrefabController.h"
#include "Scripts/AnimalSaveData.h"
#include "Scripts/AnimalVoice.h"
#include "Scripts/CoinShopSystemManager.h"
#include "Scripts/PlayerController.h"
#include "Scripts/ReferenceManager.h"
#include "Scripts/SaveWav.h"
#include "Scripts/SoundManager.h"
#include "Scripts/VoiceRecorderManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Microphone.h"
#include "engine/audio/Wav.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Files.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "scenes/GameplayScene.h"
#include "scenes/UiKit.h"
#include "support/GameplayWorld.h"
#include "support/Run.h"
#include "support/World.h"

namespace fs = std::filesystem;

namespace {

// Records voices from a made-up microphone and follows each one to the WAV file, the animal, the
// roster's document and the flushed store. RecorderTest assembles a small world around the real
// recorder panel; its tests press the panel's buttons, step the clock and end in ExpectRestored,
// which checks that what a recording switched off is back. LoadVoiceTest runs the loading routine
// over good, damaged, misnamed and oversized files. RecorderScene repeats the main paths in the
// full gameplay scene, with restarts and a data folder that moves. Microphone, permission, store
// and data folder are shared by the whole process, so the fixtures set them before building and
// put them back afterwards.
constexpr int kRate = 44100;

// Opened as binary so that no byte of the WAV data is translated. A file that cannot be opened
// gives an empty string, which the size checks in the tests then catch.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Compares whole lines, where the log's own Contains looks for a part. This matters for
// "Background music paused": the "Recording Started" line ends in the same words, so Contains
// would find them even when no music was playing.
bool HasLine(const LogCapture& log, const std::string& text) {
  for (const LogLine& l : log.lines())
    if (l.text == text) return true;
  return false;
}

// The info line that starts with `prefix`, if one was logged.
const LogLine* InfoLine(const LogCapture& log, const std::string& prefix) {
  // The prefix must stand at the very start of the text and the level must be Info. A failure
  // reported with the same words as an error therefore counts as not found.
  for (const LogLine& l : log.lines())
    if (l.level == LogLevel::Info && l.text.rfind(prefix, 0) == 0) return &l;
  return nullptr;
}

// Reads the little-endian 16-bit sample `i` behind the 44-byte header: sample 1 lies in bytes 46
// and 47, and the bytes FF 1F make 0x1FFF = 8191. The casts to uint8_t stop a negative char from
// spreading its sign over the upper byte. There is no bounds check, so callers compare the file's
// size first.
int16_t SampleAt(const std::string& wav, size_t i) {
  return int16_t(uint16_t(uint8_t(wav[44 + 2 * i]) | (uint8_t(wav[45 + 2 * i]) << 8)));
}

// Fills the whole capture clip in the first frame, as if 300 seconds had gone by.
class InstantMicrophone : public MicrophoneInput {
 public:
  std::vector<std::string> Devices() override { return {"Instant microphone"}; }
  bool Open(const std::string&, int) override { return true; }
  // Hands over as many frames as are asked for, whatever time has passed. That is how a capture
  // can reach the end of its clip within a single frame.
  int Read(float* out, int frames) override {
    for (int i = 0; i < frames; ++i) out[i] = 0.25f;
    return frames;
  }
  void Close() override {}
  bool ClockDriven() const override { return false; }
};

// A small gameplay world: the registry, the sound manager, a character, the roster with three
// animals, the music and the real recorder panel.
class RecorderTest : public WorldTest {
 protected:
  // The data folder and the store are set before Build, so that the roster finds an empty store of
  // its own and no files of another run. The permission and the microphone are reset because their
  // state outlives a single test.
  void SetUp() override {
    WorldTest::SetUp();
    DataFolder::SetOverride(data.path);
    Prefs::Open(data.path + "/prefs.db");
    Permission::Reset();
    Microphone::Reset();
    MakeMicrophoneInput();
    Build();
    Frames(1);  // every Start
    // The roster starts with the stored document (none): the animals join it afterwards.
    for (size_t i = 0; i < animals.size(); ++i) {
      // The scene object and its record are added in step, so index i means the same animal in
      // `animals`, in spawnedAnimals and in saveData.animals. The tests rely on this when they
      // look up animals[0] in all three.
      roster->spawnedAnimals.emplace_back(&animals[i]->gameObject());
      AnimalData record;
      record.id = int(i);
      record.prefabIndex = int(i);
      record.voicePath = "";
      roster->saveData.animals.push_back(record);
    }
    music->Play();
    // As after a purchase: the shop froze the character, the reveal chose the target and opened
    // the panel.
    player->moveSpeed = 0;
    // The recorder writes to whichever animal is set here, and clears it when a recording ends. A
    // test that records twice has to set it again.
    recorder->currentAnimal = animals[0];
    recorder->voiceRecorderPanel->SetActive(true);
  }
  void TearDown() override {
    // The engine goes first, while the microphone, the store and the data folder that its
    // components use are still there. Only then is each of them replaced or closed.
    Engine::Reset();
    Microphone::SetInput(MakeToneMicrophone());
    Permission::Reset();
    Prefs::Close();
    DataFolder::Reset();
    WorldTest::TearDown();
  }

  // Ten seconds of a tone over a slow ramp, written as the microphone's WAV file; `input` keeps
  // the samples as the microphone delivers them.
  void MakeMicrophoneInput() {
    // The tone alone repeats exactly every 1470 samples, 11 of its periods, so a capture that
    // began 1470 samples late would look right. The ramp rises by about 44 sixteen-bit steps over
    // that stretch, far more than the one step allowed when the file is compared. The sum stays
    // below 0.9, so nothing is clipped.
    std::vector<float> samples(size_t(10 * kRate));
    for (size_t i = 0; i < samples.size(); ++i)
      samples[i] = 0.5f * std::sin(2.f * 3.14159265f * 330.f * float(i) / kRate) + 0.4f * float(i) / float(samples.size());
    micFile = micDir.path + "/voice.wav";
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before it is read back two lines below.
    std::ofstream(micFile, std::ios::binary) << WavEncode16(samples.data(), int(samples.size()), 1, kRate);
    std::string err;
    input = WavDecode(ReadBytes(micFile), "input", &err);
    ASSERT_TRUE(input) << err;
    auto mic = MakeFileMicrophone(micFile, &err);
    ASSERT_TRUE(mic) << err;
    Microphone::SetInput(std::move(mic));
  }

  // The order matters for the recorder: BuildRecorder takes `g` with its canvas and sound manager
  // already filled in and leaves the new recorder in it. The registry's links are set last, once
  // all three objects exist, but still before EndBuild.
  void Build() {
    Engine::Get().BeginBuild();
    g.canvas = UiKit::Canvas("Canvas");
    registry = SceneObject::Create("References")->AddComponent<ReferenceManager>();

    SceneObject* soundObject = SceneObject::Create("SoundManager");
    g.sound = soundObject->AddComponent<SoundManager>();
    sfx = soundObject->AddComponent<AudioSource>();
    g.sound->sfxSource = sfx;
    g.sound->recordStartSound = AudioClip::Create("RecordStart", kRate, 1, kRate);
    g.sound->recordEndSound = AudioClip::Create("RecordEnd", kRate, 1, kRate);

    SceneObject* musicObject = SceneObject::Create("GameplayMusic");
    music = musicObject->AddComponent<AudioSource>();
    // One second of music, looped, so that isPlaying stays true through recordings that last
    // longer than the clip.
    music->clip = AudioClip::Create("Music", kRate, 1, kRate);
    music->loop = true;

    SceneObject* playerObject = SceneObject::Create("Player");
    playerObject->tag = "Player";
    player = playerObject->AddComponent<PlayerController>();
    roster = SceneObject::Create("AnimalController")->AddComponent<AnimalPrefabController>();

    for (const char* name : {"Cat", "Dog", "Duck"}) {
      SceneObject* o = SceneObject::Create(name);
      o->transform().SetPosition({40, 0, 0});  // out of the character's hearing
      auto* source = o->AddComponent<AudioSource>();
      auto* voice = o->AddComponent<AnimalVoice>();
      voice->audioSource = source;
      animals.push_back(voice);
    }

    BuildRecorder(g);
    recorder = g.recorder;
    recorder->gameplayBgMusic = musicObject;
    registry->voiceRecorderManager = recorder;
    registry->playerController = player;
    registry->animalPrefabController = roster;
    Engine::Get().EndBuild();
  }

  // Fails both when the button does not exist and when it refuses the press. The assertion returns
  // from this helper only, so the test goes on after it.
  static void Press(const std::string& name) {
    Button* b = UI::FindButton(name);
    ASSERT_NE(b, nullptr) << name;
    ASSERT_TRUE(b->Press()) << name << " cannot be pressed";
  }
  // True only if the object and all its parents are active. A name that does not exist also gives
  // false, so a check for false says nothing about the object being there;
  // PanelStartsHiddenAndReadyToRecord checks the names themselves.
  static bool Active(const std::string& name) {
    SceneObject* o = Engine::Get().FindByName(name, true);
    return o && o->activeInHierarchy();
  }
  static std::string Timer() { return UI::FindText("TimerText")->text; }
  static AudioSource* SourceOf(AnimalVoice* v) { return v->gameObject().GetComponent<AudioSource>(); }

  // Matches on the beginning of the name only, so an unfinished voice file left beside the
  // finished ones would be counted too. The order of a directory listing is not defined, which is
  // why the tests use element 0 only after they have checked that there is exactly one.
  std::vector<std::string> VoiceFiles() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(data.path)) {
      const std::string name = e.path().filename().string();
      if (name.rfind("animal_", 0) == 0) out.push_back(e.path().string());
    }
    return out;
  }

  // Everything a recording takes away is back: the animals' sources, the music, the ended
  // layout with the panel hidden, the character free, the microphone off.
  void ExpectRestored() {
    for (AnimalVoice* v : animals) EXPECT_TRUE(SourceOf(v)->enabled()) << v->gameObject().name;
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FALSE(Active("VoiceRecorderPanel"));
    EXPECT_FALSE(Active("RecordAnimation"));
    EXPECT_FALSE(Active("RecordPauseButton"));
    EXPECT_FALSE(Active("RecordConfirmButton"));
    // Asks for activeSelf because the panel around the button is hidden by now: activeInHierarchy
    // would be false however the button itself was left.
    EXPECT_TRUE(Engine::Get().FindByName("RecordStartButton", true)->activeSelf());
    // SetUp leaves the speed at 0, as the shop does, so a value of 5 shows that the recorder's
    // ending has let the character go.
    EXPECT_EQ(player->moveSpeed, 5);
    EXPECT_FALSE(Microphone::IsRecording(""));
    EXPECT_FALSE(recorder->recording());
    EXPECT_EQ(Timer(), "00:00");
  }

  TempDir data, micDir;
  std::string micFile;
  ClipRef input;
  GameplayScene g;
  ReferenceManager* registry = nullptr;
  VoiceRecorderManager* recorder = nullptr;
  AnimalPrefabController* roster = nullptr;
  PlayerController* player = nullptr;
  AudioSource* music = nullptr;
  AudioSource* sfx = nullptr;
  std::vector<AnimalVoice*> animals;
};

// Follows one recording from the first press to the store: capture, pause, confirm, then the
// file's samples, the animal's clip, the document's path and the flushed document. The frame count
// taken at the pause is the yardstick for all that comes after it.
TEST_F(RecorderTest, RecordPauseConfirmWritesTheCapturedVoice) {
  LogCapture log;
  Press("RecordStartButton");
  EXPECT_EQ(sfx->oneShotCount(), 1);  // the start sound
  EXPECT_TRUE(log.Contains("Recording Started - All animal AudioSources disabled, Background music paused"));
  EXPECT_TRUE(log.Contains("Total 3 animal AudioSources disabled"));
  for (AnimalVoice* v : animals) EXPECT_FALSE(SourceOf(v)->enabled());
  EXPECT_FALSE(music->isPlaying());
  EXPECT_TRUE(Active("RecordAnimation"));
  EXPECT_TRUE(Active("RecordPauseButton"));
  EXPECT_FALSE(Active("RecordStartButton"));

  Seconds(3.5);
  Press("RecordPauseButton");
  EXPECT_TRUE(log.Contains("Recording Paused - Ready to Confirm"));
  EXPECT_TRUE(Active("RecordConfirmButton"));
  EXPECT_FALSE(Active("RecordPauseButton"));
  // The part before the colon counts whole seconds, so 3.5 s show as "03:". The part after it is a
  // ticker and no fraction of the time, so it is left out here.
  EXPECT_EQ(Timer().substr(0, 3), "03:");
  ASSERT_TRUE(recorder->pendingClip());
  EXPECT_EQ(recorder->pendingClip()->name, "PartialClip");
  const int frames = recorder->pendingClip()->frames();
  // 3.5 * 44100 = 154350 frames, and one frame of the clock at 60 a second is 44100 / 60 = 735 of
  // them.
  EXPECT_NEAR(frames, 154350, 735);  // 3.5 s, give or take a frame of the clock

  Seconds(1);  // nothing more is captured after the pause
  Press("RecordConfirmButton");
  ASSERT_EQ(VoiceFiles().size(), 1u);
  const std::string path = VoiceFiles()[0];
  // A finished path must map to itself: the recorder's file name has to be one that the loader
  // will accept later.
  EXPECT_EQ(VoiceRecorderManager::VoiceFileOf(path), path);
  EXPECT_TRUE(log.Contains("✅ Voice saved correctly: " + path));

  // The file holds what the microphone heard, each sample within one step.
  const std::string wav = ReadBytes(path);
  ASSERT_EQ(wav.size(), 44 + 2 * size_t(frames));
  int worst = 0;
  for (int i = 0; i < frames; ++i) {
    // The microphone's samples are scaled by 32768 and rounded, while the file's writer may turn a
    // value into a number one step away. The limit of 1 allows for that and for nothing more, such
    // as a shifted start.
    const int heard = int(std::lround(input->samples()[size_t(i)] * 32768.f));
    worst = std::max(worst, std::abs(SampleAt(wav, size_t(i)) - heard));
  }
  EXPECT_LE(worst, 1);

  // The animal has it, the document has its path, and the store has the document.
  EXPECT_EQ(animals[0]->voicePath, path);
  ASSERT_TRUE(animals[0]->voiceClip);
  EXPECT_EQ(animals[0]->voiceClip->frames(), frames);
  EXPECT_EQ(roster->saveData.animals[0].voicePath, path);
  EXPECT_EQ(roster->saveData.animals[1].voicePath, "");
  // Reads what has reached the store's file and not what is held in memory, so it shows that the
  // confirmation also flushed.
  const auto stored = Prefs::ReadFlushed(Prefs::Path(), "ANIMAL_JSON");
  ASSERT_TRUE(stored);
  EXPECT_NE(std::get<std::string>(*stored).find(path), std::string::npos);

  EXPECT_GE(sfx->oneShotCount(), 1);  // the end sound
  EXPECT_TRUE(log.Contains("Enabled AudioSource for: Cat"));
  EXPECT_TRUE(log.Contains("All animal AudioSources enabled back"));
  EXPECT_TRUE(HasLine(log, "Background music resumed"));
  EXPECT_TRUE(HasLine(log, "Background music paused"));
  ExpectRestored();
  // One recording serves one animal.
  EXPECT_FALSE(recorder->currentAnimal);
}

// Confirming while the capture still runs has to end it first. The clip is then named "FinalClip"
// and not "PartialClip", the name it gets at a pause, which shows that it was cut on the other
// path. One second gives 44100 frames, within one frame of the clock.
TEST_F(RecorderTest, ConfirmWithoutPauseCutsAtTheConfirmation) {
  Press("RecordStartButton");
  Seconds(1);
  recorder->ConfirmRecording();
  ASSERT_TRUE(animals[0]->voiceClip);
  EXPECT_EQ(animals[0]->voiceClip->name, "FinalClip");
  EXPECT_NEAR(animals[0]->voiceClip->frames(), kRate, 735);
  EXPECT_EQ(VoiceFiles().size(), 1u);
  ExpectRestored();
}

TEST_F(RecorderTest, ConfirmBeforeAnyRecording) {
  LogCapture log;
  recorder->ConfirmRecording();
  // Comparing the full list of lines shows that nothing else happened either: no ending steps ran,
  // so the panel stays open and the character stays frozen.
  EXPECT_EQ(log.Texts(), std::vector<std::string>{"No recording to confirm"});
  EXPECT_TRUE(Active("VoiceRecorderPanel"));
  EXPECT_EQ(player->moveSpeed, 0);
}

TEST_F(RecorderTest, TimerTickerAndBar) {
  // This limit belongs to the bar alone. The bar is full after 2 s while the capture goes on,
  // which the last two checks of this test show at 7.3 s.
  recorder->maxRecordTime = 2;
  Press("RecordStartButton");
  Frames(1);
  EXPECT_EQ(Timer(), "00:00");  // the ticker shows 00 only right after the start
  Image* bar = recorder->recordFillImage.get();
  bool tickerBackAtZero = false;
  while (Time::realtimeSinceStartup < 7.3) {
    Frames(1);
    const std::string t = Timer();
    // "00" is allowed only in the first tenth of a second. After that the ticker must run through
    // 1 to 10 and start over at 1, so a single "00" later on means it wrapped wrongly.
    if (t.size() == 5 && t.substr(3) == "00" && Time::realtimeSinceStartup > 0.1) tickerBackAtZero = true;
    EXPECT_LE(std::stoi(t.substr(3)), 10);
  }
  EXPECT_FALSE(tickerBackAtZero);
  EXPECT_EQ(Timer().substr(0, 3), "07:");
  EXPECT_FLOAT_EQ(bar->fillAmount(), 1);  // full since 2 s, and the capture goes on
  EXPECT_TRUE(Microphone::IsRecording(""));
}

TEST_F(RecorderTest, PermissionIsAskedFirst) {
  // The first value says that permission has not been granted yet, the second what the dialog will
  // answer. The answer arrives frames after the press, so the press that asks does not record.
  Permission::Configure(false, false);
  LogCapture log;
  Press("RecordStartButton");
  Frames(2);  // the dialog answers no
  EXPECT_EQ(Permission::RequestCount(), 1);
  EXPECT_FALSE(recorder->recording());
  EXPECT_FALSE(Microphone::IsRecording(""));
  EXPECT_TRUE(music->isPlaying());
  for (AnimalVoice* v : animals) EXPECT_TRUE(SourceOf(v)->enabled());
  EXPECT_TRUE(Active("RecordStartButton"));
  EXPECT_EQ(log.Texts(), std::vector<std::string>{"Recording could not start: the microphone permission is not granted"});

  // The player changes their mind: the next dialog grants it, and the press after it records.
  Permission::Configure(false, true);
  Press("RecordStartButton");
  EXPECT_EQ(Permission::RequestCount(), 2);
  // Even a granted request does not start the recording by itself. The player has to press again,
  // and the request count staying at 2 shows that this press did not ask once more.
  EXPECT_FALSE(recorder->recording());
  Frames(1);
  Press("RecordStartButton");
  EXPECT_EQ(Permission::RequestCount(), 2);
  EXPECT_TRUE(recorder->recording());
  EXPECT_TRUE(Microphone::IsRecording(""));
}

TEST_F(RecorderTest, NoMicrophoneLeavesTheRecorderIdle) {
  Microphone::SetInput(nullptr);
  LogCapture log;
  Press("RecordStartButton");
  bool reported = false;
  // Looks at the level, which the comparison of texts below leaves out: the message has to be an
  // error and not an ordinary line.
  for (const LogLine& l : log.lines())
    if (l.level == LogLevel::Error && l.text == "Recording could not start: no microphone") reported = true;
  EXPECT_TRUE(reported);
  // One line in all means that the microphone was tried before anything was switched off. If
  // sources and music went off first, their own lines would be here as well.
  EXPECT_EQ(log.Texts(), std::vector<std::string>{"Recording could not start: no microphone"}) << "nothing was switched off";
  EXPECT_FALSE(recorder->recording());
  EXPECT_EQ(sfx->oneShotCount(), 0);
  // Nothing stays switched off, and the panel still offers the record button.
  for (AnimalVoice* v : animals) EXPECT_TRUE(SourceOf(v)->enabled());
  EXPECT_TRUE(music->isPlaying());
  EXPECT_TRUE(Active("RecordStartButton"));
  EXPECT_FALSE(Active("RecordAnimation"));
  EXPECT_TRUE(Active("VoiceRecorderPanel"));

  // Once a microphone is there, the same press records.
  Microphone::SetInput(MakeFileMicrophone(micFile, nullptr));
  Press("RecordStartButton");
  Seconds(0.5);
  Press("RecordPauseButton");
  Press("RecordConfirmButton");
  EXPECT_EQ(VoiceFiles().size(), 1u);
  ExpectRestored();
}

TEST_F(RecorderTest, NoTargetEndsWithoutAFile) {
  // Without a target there is no animal to hold the voice, so no file may be written. The ending
  // still has to run in full, or the music and the character would stay stopped.
  recorder->currentAnimal = nullptr;
  LogCapture log;
  Press("RecordStartButton");
  Seconds(0.5);
  Press("RecordPauseButton");
  Press("RecordConfirmButton");
  EXPECT_TRUE(VoiceFiles().empty());
  EXPECT_FALSE(log.Contains("Voice saved"));
  ExpectRestored();
}

// The capture clip holds 300 * 44100 = 13,230,000 frames, and the microphone fills it in one
// frame. The recorder has to treat the end of the clip like a press on pause and keep all of it,
// although the capture has stopped by itself.
TEST_F(RecorderTest, CaptureThatFillsItsClipIsKept) {
  Microphone::SetInput(std::make_unique<InstantMicrophone>());
  LogCapture log;
  Press("RecordStartButton");
  Frames(1);  // the whole capture clip fills and the capture ends by itself
  EXPECT_TRUE(recorder->paused());
  EXPECT_TRUE(Active("RecordConfirmButton"));
  EXPECT_TRUE(log.Contains("Recording Paused - Ready to Confirm"));
  ASSERT_TRUE(recorder->pendingClip());
  const int frames = VoiceRecorderManager::kCaptureSeconds * kRate;
  EXPECT_EQ(recorder->pendingClip()->frames(), frames);

  Press("RecordConfirmButton");
  ASSERT_EQ(VoiceFiles().size(), 1u);
  const std::string wav = ReadBytes(VoiceFiles()[0]);
  ASSERT_EQ(wav.size(), 44 + 2 * size_t(frames));
  // A quarter of 32767 is 8191.75, and the stored value is 8191, so the writer drops the fraction.
  // The first and the last sample are both checked to show that the clip is filled to its very
  // end.
  EXPECT_EQ(SampleAt(wav, 0), 8191);
  EXPECT_EQ(SampleAt(wav, size_t(frames) - 1), 8191);
  ExpectRestored();
}

TEST_F(RecorderTest, ClosingDuringACaptureEndsItAndRestores) {
  for (bool paused : {false, true}) {
    SCOPED_TRACE(paused ? "closed while paused" : "closed while recording");
    // Closing clears the target, hides the panel and frees the character, so each pass of the loop
    // has to set all three up again.
    recorder->currentAnimal = animals[0];
    recorder->voiceRecorderPanel->SetActive(true);
    player->moveSpeed = 0;
    Press("RecordStartButton");
    Seconds(1);
    if (paused) {
      Press("RecordPauseButton");
      // The preview is started so that the close finds it playing and has to stop it, besides
      // throwing away the pending clip.
      Press("RecordPlayButton");
      ASSERT_TRUE(recorder->GetComponent<AudioSource>()->isPlaying());
    }
    Press("VoiceRecorderCloseButton");
    EXPECT_FALSE(recorder->GetComponent<AudioSource>()->isPlaying());
    EXPECT_FALSE(recorder->pendingClip());
    EXPECT_FALSE(recorder->currentAnimal);
    ExpectRestored();
    // Gives anything still under way a second to finish, so that a late write would show up as a
    // file or as a clip on the animal.
    Seconds(1);
    EXPECT_TRUE(VoiceFiles().empty());
    EXPECT_FALSE(animals[0]->voiceClip);
  }
  // The recorder is ready for the next recording.
  recorder->voiceRecorderPanel->SetActive(true);
  Press("RecordStartButton");
  EXPECT_TRUE(Microphone::IsRecording(""));
}

TEST_F(RecorderTest, FailedWriteRestoresEverythingAndKeepsTheOldVoice) {
  ClipRef oldVoice = AudioClip::Create("old", 10, 1, kRate);
  animals[0]->voiceClip = oldVoice;
  animals[0]->voicePath = "old path";
  // The path is kept in two places, on the animal and in the roster's record. Both start with the
  // old value, so a failure that changes just one of them is noticed.
  roster->saveData.animals[0].voicePath = "old path";

  Press("RecordStartButton");
  Seconds(1);
  Press("RecordPauseButton");
  Press("RecordPlayButton");
  // The data folder cannot hold files: a regular file stands where its parent should be.
  { std::ofstream(data.path + "/blocker") << "x"; }
  // No folder can be made below a regular file, so the write fails whatever rights the test runs
  // with. The store was opened earlier by its own path and is not affected.
  DataFolder::SetOverride(data.path + "/blocker/data");
  LogCapture log;
  Press("RecordConfirmButton");
  DataFolder::SetOverride(data.path);

  bool reported = false;
  for (const LogLine& l : log.lines())
    if (l.level == LogLevel::Error && l.text.rfind("Voice could not be saved: ", 0) == 0) reported = true;
  EXPECT_TRUE(reported);
  EXPECT_FALSE(log.Contains("Voice saved correctly"));
  EXPECT_EQ(animals[0]->voiceClip, oldVoice);
  EXPECT_EQ(animals[0]->voicePath, "old path");
  EXPECT_EQ(roster->saveData.animals[0].voicePath, "old path");
  // The key was not stored in this test before, so an empty result means that the failed
  // confirmation did not save the document at all.
  EXPECT_FALSE(Prefs::ReadFlushed(Prefs::Path(), "ANIMAL_JSON"));  // nothing was saved
  EXPECT_FALSE(recorder->GetComponent<AudioSource>()->isPlaying());
  ExpectRestored();
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(data.path)) left.push_back(e.path().filename().string());
  // Only the blocking file and the store may be left. The prefix also lets through files that the
  // store keeps beside its database, while a part of a voice file would fail here.
  for (const std::string& name : left) EXPECT_TRUE(name == "blocker" || name.rfind("prefs.db", 0) == 0) << name;
}

TEST_F(RecorderTest, ANewVoiceGetsANewFileAndTheOldOneStays) {
  std::vector<std::string> paths;
  for (int take = 0; take < 2; ++take) {
    SCOPED_TRACE(take);
    // Each recording is for a target the shop or the reveal has just set.
    recorder->currentAnimal = animals[0];
    recorder->voiceRecorderPanel->SetActive(true);
    Press("RecordStartButton");
    // The takes last 0.5 s and 1.5 s, so the lengths tell the two files apart.
    Seconds(0.5 + take);
    Press("RecordPauseButton");
    Press("RecordConfirmButton");
    paths.push_back(animals[0]->voicePath);
  }
  ASSERT_NE(paths[0], paths[1]);
  EXPECT_EQ(VoiceFiles().size(), 2u);
  // The first file is untouched; the animal and its record name the second.
  EXPECT_NEAR(double(*Files::FileSize(paths[0]) - 44) / 2, 0.5 * kRate, 735);
  EXPECT_NEAR(double(*Files::FileSize(paths[1]) - 44) / 2, 1.5 * kRate, 735);
  EXPECT_EQ(roster->saveData.animals[0].voicePath, paths[1]);
  EXPECT_EQ(animals[0]->voiceClip->frames(), int((*Files::FileSize(paths[1]) - 44) / 2));
}

// The second recording runs through every step but has no target. If the first one had left its
// animal set, that animal's voice would be replaced here without the player choosing it.
TEST_F(RecorderTest, TargetIsClearedSoALaterRecordingOverwritesNothing) {
  Press("RecordStartButton");
  Seconds(0.5);
  Press("RecordPauseButton");
  Press("RecordConfirmButton");
  ASSERT_EQ(VoiceFiles().size(), 1u);
  const std::string first = animals[0]->voicePath;

  // A second recording without a new target keeps the first animal's voice.
  recorder->voiceRecorderPanel->SetActive(true);
  Press("RecordStartButton");
  Seconds(0.5);
  Press("RecordPauseButton");
  Press("RecordConfirmButton");
  EXPECT_EQ(VoiceFiles().size(), 1u);
  EXPECT_EQ(animals[0]->voicePath, first);
  EXPECT_EQ(roster->saveData.animals[0].voicePath, first);

  // A reset clears a target that was set.
  recorder->currentAnimal = animals[1];
  recorder->ResetTimer();
  EXPECT_FALSE(recorder->currentAnimal);
}

TEST_F(RecorderTest, PreviewStopsWhenTheRecordingEnds) {
  AudioSource* preview = recorder->GetComponent<AudioSource>();
  // There is no pending clip before the first pause, so this press has to do nothing.
  Press("RecordPlayButton");  // nothing to play yet
  EXPECT_FALSE(preview->isPlaying());

  Press("RecordStartButton");
  Seconds(0.5);
  Press("RecordPauseButton");
  Press("RecordPlayButton");
  EXPECT_TRUE(preview->isPlaying());
  EXPECT_TRUE(preview->loop);
  // The preview plays the pending clip itself and not a copy, so it must be stopped when the
  // recording ends and that clip is let go.
  EXPECT_EQ(preview->clip, recorder->pendingClip());
  Press("RecordStopPlayButton");
  EXPECT_FALSE(preview->isPlaying());
  // Started a second time so that it is the confirmation which has to stop it, and not the stop
  // button.
  Press("RecordPlayButton");
  Press("RecordConfirmButton");
  EXPECT_FALSE(preview->isPlaying());
}

TEST_F(RecorderTest, OnlyTheSourcesItSwitchedOffComeBack) {
  // One source is off and the music is stopped before the recording begins. The recorder has to
  // remember what it switched off itself: two sources are counted, and the third must not come on
  // with them at the end.
  SourceOf(animals[2])->SetEnabled(false);
  music->Stop();
  LogCapture log;
  Press("RecordStartButton");
  EXPECT_TRUE(log.Contains("Total 2 animal AudioSources disabled"));
  EXPECT_FALSE(HasLine(log, "Background music paused"));
  Seconds(0.5);
  recorder->ConfirmRecording();
  EXPECT_TRUE(SourceOf(animals[0])->enabled());
  EXPECT_TRUE(SourceOf(animals[1])->enabled());
  EXPECT_FALSE(SourceOf(animals[2])->enabled());
  EXPECT_FALSE(music->isPlaying());
  EXPECT_FALSE(HasLine(log, "Background music resumed"));
}

TEST_F(RecorderTest, DisablingTheRecorderEndsTheCapture) {
  Press("RecordStartButton");
  Seconds(0.5);
  // No button is involved here: switching the component off is enough to release the microphone
  // and give back the sources and the music.
  recorder->SetEnabled(false);
  EXPECT_FALSE(Microphone::IsRecording(""));
  for (AnimalVoice* v : animals) EXPECT_TRUE(SourceOf(v)->enabled());
  EXPECT_TRUE(music->isPlaying());
}

TEST_F(RecorderTest, ASeededRunNeverReusesTheNameOfAnEarlierVoice) {
  std::vector<std::string> paths;
  for (int run = 0; run < 2; ++run) {
    // The generator starts from the same state in both passes, so a file name drawn from it would
    // come out twice and the second voice would replace the first.
    Random::InitState(7);  // as --seed 7 does at every start
    recorder->currentAnimal = animals[size_t(run)];
    recorder->voiceRecorderPanel->SetActive(true);
    Press("RecordStartButton");
    Seconds(0.3);
    Press("RecordPauseButton");
    Press("RecordConfirmButton");
    paths.push_back(animals[size_t(run)]->voicePath);
  }
  EXPECT_NE(paths[0], paths[1]);
  EXPECT_EQ(VoiceFiles().size(), 2u);
}

TEST_F(RecorderTest, AVoiceWhosePathCannotBeSavedIsReportedAsNotSaved) {
  const ClipRef old = AudioClip::Create("Old", 100, 1, kRate);
  const std::string oldPath = data.path + "/animal_0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d.wav";
  animals[0]->voiceClip = old;
  animals[0]->voicePath = oldPath;
  roster->saveData.animals[0].voicePath = oldPath;
  // The old path has to be in the store before the failure begins, because the last part of the
  // test reads the document back from there.
  ASSERT_TRUE(roster->SaveToJSON());
  Press("RecordStartButton");
  Seconds(0.5);
  Press("RecordPauseButton");
  LogCapture log;
  // From here the voice file can be written but the document cannot be saved. The recorder then
  // has to go back on both: remove the new file and give the animal and its record the old voice
  // again.
  Prefs::SimulateFailure(true);
  Press("RecordConfirmButton");
  Prefs::SimulateFailure(false);
  EXPECT_TRUE(log.Contains("Voice not saved: the game cannot save right now"));
  EXPECT_FALSE(log.Contains("Voice saved correctly"));
  EXPECT_TRUE(VoiceFiles().empty()) << "the file the store could not name is removed";
  EXPECT_EQ(animals[0]->voiceClip, old);
  EXPECT_EQ(animals[0]->voicePath, oldPath);
  ExpectRestored();
  // What the store saves once it can is the old voice's path.
  ASSERT_TRUE(Prefs::Save());
  AnimalSaveData d;
  ASSERT_TRUE(ReadAnimalDocument(std::get<std::string>(*Prefs::ReadFlushed(data.path + "/prefs.db", "ANIMAL_JSON")), d));
  EXPECT_EQ(d.animals[0].voicePath, oldPath);
}

// ---- loading saved voices ----

class LoadVoiceTest : public RecorderTest {
 protected:
  std::string VoicePath(const std::string& guid = "") const {
    // Without a GUID each call makes a new path, so the cases in one test do not share a file.
    return data.path + "/animal_" + (guid.empty() ? Guid::NewGuid() : guid) + ".wav";
  }
  // Runs the load as the roster does, on its own component. The file is read off the main
  // thread and lands before the next frame.
  void Load(const std::string& path, SceneObject* animal) {
    // The routine runs on the roster although the recorder supplies it, so its life depends on the
    // roster's component. One frame is enough for it to finish, and the check fails a load that
    // takes longer.
    RoutineHandle h = roster->StartRoutine(recorder->LoadVoice(path, animal));
    Frame();
    EXPECT_FALSE(h.IsRunning()) << "the load did not finish in the next frame";
  }
};

TEST_F(LoadVoiceTest, SavedVoiceComesBack) {
  const std::string path = VoicePath();
  ClipRef clip = AudioClip::Create("x", 1000, 1, kRate);
  for (int i = 0; i < 1000; ++i) clip->samples()[size_t(i)] = float(i % 100) / 100.f - 0.5f;
  ASSERT_TRUE(SaveWav::Save(path, clip));
  Load(path, &animals[1]->gameObject());
  ASSERT_TRUE(animals[1]->voiceClip);
  EXPECT_EQ(animals[1]->voiceClip->frames(), 1000);
  EXPECT_EQ(animals[1]->voicePath, path);
  // Sample 250 was made from 250 % 100 = 50, so 0.5 - 0.5 = 0. The tolerance of 1/16384 is two
  // steps of a 16-bit sample, room for the way through the file and back.
  EXPECT_NEAR(animals[1]->voiceClip->samples()[250], 0.0f, 1.f / 16384);
}

// Each file breaks at another stage: it is not there, it has no WAV header, the header ends early,
// there are no samples, or the data claims more than the file holds. All of them have to end in an
// information line and an animal without a clip.
TEST_F(LoadVoiceTest, MissingOrDamagedFilesLeaveTheAnimalSilent) {
  struct Case {
    const char* what;
    std::string bytes;  // empty: no file at all
    const char* line;
  };
  const Case cases[] = {
      {"removed file", "", "File not found: "},
      {"not a WAV file", "this is not audio", "Load failed: "},
      {"truncated header", std::string("RIFF\x24\x00\x00\x00WAVEfmt ", 16), "Load failed: "},
      {"no samples", WavEncode16(nullptr, 0, 1, kRate), "Load failed: "},
      {"data past the end", [] {
         std::string b = WavEncode16(AudioClip::Create("v", 100, 1, kRate)->samples().data(), 100, 1, kRate);
         // The data size takes bytes 40 to 43 of the header. It was 200 for the 100 samples; with
         // FF in the two low bytes it says 65535, in a file of only 244 bytes.
         b[40] = char(0xFF);  // a data size far beyond the file
         b[41] = char(0xFF);
         return b;
       }(), "Load failed: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = VoicePath();
    if (!c.bytes.empty()) {
      ASSERT_TRUE(Files::WriteAtomic(path, c.bytes));
    }
    animals[2]->voiceClip = nullptr;
    LogCapture log;
    Load(path, &animals[2]->gameObject());
    EXPECT_FALSE(animals[2]->voiceClip);
    // A missing file must be named in the line by its full path. For the others only the beginning
    // is compared, since the reason that follows differs from case to case.
    const LogLine* line = InfoLine(log, c.line + (c.bytes.empty() ? path : std::string()));
    EXPECT_NE(line, nullptr) << testing::PrintToString(log.Texts());
    // Walking right up to the animal plays nothing.
    animals[2]->gameObject().transform().SetPosition(player->transform().position());
    Frames(2);
    EXPECT_FALSE(log.Contains(" PLAY"));
    // Back out of hearing, so that the next case does not begin with the animal beside the
    // character.
    animals[2]->gameObject().transform().SetPosition({40, 0, 0});
  }
}

// Only the last part of a stored path counts. It has to be "animal_", a full lower-case GUID and
// ".wav"; the folder before it is dropped and the present data folder put in its place. So a path
// from a moved folder still finds its voice, and a stored path cannot lead outside the data
// folder.
TEST_F(LoadVoiceTest, AVoiceIsFoundByItsNameInTheDataFolder) {
  const std::string guid = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
  const std::string voice = data.path + "/animal_" + guid + ".wav";
  ClipRef clip = AudioClip::Create("x", 100, 1, kRate);
  ASSERT_TRUE(SaveWav::Save(voice, clip));
  struct Case {
    const char* what;
    std::string stored;
    bool loads;
  };
  const Case cases[] = {
      {"where it lies", voice, true},
      {"a folder the data lay in before", "/home/someone-else/.local/share/voicepets/animal_" + guid + ".wav", true},
      {"a folder whose name was not UTF-8", "/tmp/\xEF\xBF\xBD\xEF\xBF\xBD/animal_" + guid + ".wav", true},
      {"a sub-folder", data.path + "/sub/animal_" + guid + ".wav", true},
      {"no folder", "animal_" + guid + ".wav", true},
      {"other name", data.path + "/voice_" + guid + ".wav", false},
      {"upper-case GUID", data.path + "/animal_0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D.wav", false},
      {"short GUID", data.path + "/animal_0a1b2c3d.wav", false},
      {"other extension", data.path + "/animal_" + guid + ".mp3", false},
      {"a file outside", "/etc/passwd", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.loads) {
      // Puts a readable WAV file in the data folder under each refused name. The refusal then has
      // to come from the rule about names, since the file itself is there and would load.
      ASSERT_TRUE(SaveWav::Save(data.path + "/" + fs::path(c.stored).filename().string(), clip));
    }
    EXPECT_EQ(VoiceRecorderManager::VoiceFileOf(c.stored), c.loads ? voice : "");
    animals[0]->voiceClip = nullptr;
    LogCapture log;
    Load(c.stored, &animals[0]->gameObject());
    EXPECT_EQ(bool(animals[0]->voiceClip), c.loads);
    if (c.loads) {
      // The animal is given the path as it is now and not as it was stored, so the next save
      // writes the present folder.
      EXPECT_EQ(animals[0]->voicePath, voice);
      EXPECT_TRUE(log.Texts().empty()) << testing::PrintToString(log.Texts());
    } else {
      // The one line also shows that nothing was tried after the refusal: a read would have added
      // a "File not found" or "Load failed" line.
      EXPECT_EQ(log.Texts(), std::vector<std::string>{"Skipped a voice path that is not a voice file: " + c.stored});
    }
  }
}

// The longest recording the recorder can make is the largest voice file it loads: a file of
// 255 MiB (under the WAV reader's own cap) is refused by its size, before it is read.
TEST_F(LoadVoiceTest, AVoiceFileLargerThanTheLongestRecordingIsRefused) {
  const int frames = VoiceRecorderManager::kCaptureSeconds * kRate;
  ClipRef whole = AudioClip::Create("x", frames, 1, kRate);
  whole->samples()[size_t(frames) - 1] = 0.5f;
  const std::string longest = VoicePath();
  ASSERT_TRUE(SaveWav::Save(longest, whole));
  // Lets go of 13,230,000 float samples, about 53 MB, before the file is loaded into a second clip
  // of the same size.
  whole.reset();
  // Ties the limit to the longest capture: 44 bytes of header and 2 * 300 * 44100 bytes of samples
  // make 26,460,044. If the capture time, the rate or the format changes, the limit has to follow,
  // or the game would refuse its own recordings.
  EXPECT_EQ(Files::FileSize(longest), VoiceRecorderManager::kMaxVoiceFileBytes);
  Load(longest, &animals[0]->gameObject());
  ASSERT_TRUE(animals[0]->voiceClip);
  EXPECT_EQ(animals[0]->voiceClip->frames(), frames);
  animals[0]->voiceClip = nullptr;

  struct Case {
    const char* what;
    uintmax_t size;
  } cases[] = {{"one byte more", VoiceRecorderManager::kMaxVoiceFileBytes + 1}, {"255 MiB", uintmax_t(255) << 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = VoicePath();
    // The copy keeps a valid header and valid samples and only grows at the end, so its size is
    // the one reason to refuse it.
    fs::copy_file(longest, path);
    fs::resize_file(path, c.size);  // the tail is sparse
    LogCapture log;
    Load(path, &animals[1]->gameObject());
    EXPECT_FALSE(animals[1]->voiceClip);
    EXPECT_NE(InfoLine(log, "Load failed: " + path + ": file is larger than 26460044 bytes"), nullptr)
        << testing::PrintToString(log.Texts());
  }
}

TEST_F(LoadVoiceTest, AnimalGoneBeforeTheFileArrives) {
  const std::string path = VoicePath();
  ASSERT_TRUE(SaveWav::Save(path, AudioClip::Create("x", 100, 1, kRate)));
  RoutineHandle h = roster->StartRoutine(recorder->LoadVoice(path, &animals[0]->gameObject()));
  // The animal goes away between the start of the load and the arrival of its result. The routine
  // has to notice this and end without touching the destroyed object.
  Destroy(&animals[0]->gameObject());
  Frame();
  EXPECT_FALSE(h.IsRunning());
}


// ---- the real gameplay scene ----

class RecorderScene : public GameplayWorld {
 protected:
  void SetUp() override {
    Permission::Reset();
    Microphone::Reset();
    std::vector<float> samples(size_t(5 * kRate));
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.5f * std::sin(float(i) * 0.05f);
    micFile = micDir.path + "/voice.wav";
    std::ofstream(micFile, std::ios::binary) << WavEncode16(samples.data(), int(samples.size()), 1, kRate);
    // The microphone has to be in place before the base SetUp builds the scene. Its file lies in a
    // folder of its own, so it does not turn up among the game's data.
    Microphone::SetInput(MakeFileMicrophone(micFile, nullptr));
    GameplayWorld::SetUp();
  }
  void TearDown() override {
    GameplayWorld::TearDown();
    Microphone::SetInput(MakeToneMicrophone());
    Permission::Reset();
  }

  // These look the objects up through the registry at each call. After a Restart they give the new
  // scene's objects, while a pointer taken before it belongs to the old scene and must not be
  // used.
  static VoiceRecorderManager* Recorder() { return ReferenceManager::instance->voiceRecorderManager.get(); }
  static AnimalPrefabController* Roster() { return ReferenceManager::instance->animalPrefabController.get(); }
  static PlayerController* Character() { return ReferenceManager::instance->playerController.get(); }
  static void Press(const std::string& name) {
    Button* b = UI::FindButton(name);
    ASSERT_NE(b, nullptr) << name;
    ASSERT_TRUE(b->Press()) << name << " cannot be pressed";
  }
  // As the shop and the reveal leave things: a new animal held and made the target, the
  // character frozen, the recorder panel open.
  SceneObject* NewAnimalWithPanel() {
    Roster()->SpawnAnimal(0);
    Frames(1);  // the reveal opens the panel two seconds later: the animal has started
    Character()->moveSpeed = 0;
    Recorder()->voiceRecorderPanel->SetActive(true);
    // The new animal is the last in the roster's list. The pointer is good until the scene is
    // reset.
    return Roster()->spawnedAnimals.back().get();
  }

  TempDir micDir;
  std::string micFile;
};

TEST_F(RecorderScene, PanelStartsHiddenAndReadyToRecord) {
  Frames(1);
  VoiceRecorderManager* r = Recorder();
  ASSERT_NE(r, nullptr);
  for (const char* name : {"VoiceRecorderPanel", "RecordStartButton", "RecordPauseButton", "RecordConfirmButton",
                           "RecordPlayButton", "RecordStopPlayButton", "VoiceRecorderCloseButton", "TimerText",
                           "RecordAnimation"})
    EXPECT_NE(Named(name, true), nullptr) << name;
  EXPECT_FALSE(Named("VoiceRecorderPanel", true)->activeSelf());
  EXPECT_TRUE(Named("RecordStartButton", true)->activeSelf());
  EXPECT_FALSE(Named("RecordPauseButton", true)->activeSelf());
  EXPECT_FALSE(Named("RecordConfirmButton", true)->activeSelf());
  EXPECT_FALSE(Named("RecordAnimation", true)->activeSelf());
  EXPECT_EQ(UI::FindText("TimerText")->text, "00:00");
  // The recorder and the shop have to hold the same panel object, as one opens or closes what the
  // other works on. Two panels of the same name would pass the checks by name above but not these.
  EXPECT_EQ(r->voiceRecorderPanel.get(), Named("VoiceRecorderPanel", true));
  EXPECT_EQ(Find<CoinShopSystemManager>()->voiceRecorderPanel.get(), Named("VoiceRecorderPanel", true));
  EXPECT_EQ(r->gameplayBgMusic.get(), Named("GameplayMusic", true));
}

TEST_F(RecorderScene, RecordedVoiceComesBackAfterARestart) {
  Frames(1);
  AudioSource* music = Named("GameplayMusic")->GetComponent<AudioSource>();
  ASSERT_TRUE(music->isPlaying());
  SceneObject* animal = NewAnimalWithPanel();
  // Copied as a string because the animal itself is gone after the restart, while the name is
  // still needed for the log line at the end.
  const std::string name = animal->name;

  Press("RecordStartButton");
  EXPECT_FALSE(music->isPlaying());
  EXPECT_FALSE(animal->GetComponent<AnimalVoice>()->audioSource->enabled());
  Seconds(1.5);
  Press("RecordPauseButton");
  LogCapture log;
  Press("RecordConfirmButton");
  const std::string path = animal->GetComponent<AnimalVoice>()->voicePath;
  ASSERT_EQ(VoiceRecorderManager::VoiceFileOf(path), path);
  EXPECT_TRUE(log.Contains("✅ Voice saved correctly: " + path));
  EXPECT_TRUE(music->isPlaying());
  EXPECT_EQ(Character()->moveSpeed, 5);
  EXPECT_FALSE(Named("VoiceRecorderPanel", true)->activeSelf());
  EXPECT_NE(FlushedString("ANIMAL_JSON").find("\"voicePath\":\"" + path + "\""), std::string::npos);
  const auto size = Files::FileSize(path);
  ASSERT_TRUE(size);

  Restart();
  Frames(1);
  ASSERT_EQ(Roster()->spawnedAnimals.size(), 1u);
  AnimalVoice* voice = Roster()->spawnedAnimals[0]->GetComponent<AnimalVoice>();
  LogCapture after;
  Frames(1);  // the file, read off the main thread, lands before this frame
  ASSERT_TRUE(voice->voiceClip);
  EXPECT_EQ(voice->voicePath, path);
  // Every sample in the file has to be in the clip: two bytes for each frame plus the 44 of the
  // header give the size noted before the restart.
  EXPECT_EQ(uint64_t(voice->voiceClip->frames()) * 2 + 44, *size);
  Frames(2);  // held at the carry point, right beside the character
  // The animal comes back at the carry point, so the character is near enough to set off the voice
  // without being moved.
  EXPECT_TRUE(after.Contains(name + " PLAY"));
}

TEST_F(RecorderScene, VoicesComeBackWhenTheDataFolderMovesOrItsNameIsNotUtf8) {
  TempDir parent;
  // Starts the game anew in another folder. The engine and the store are closed before the folder
  // changes, so that nothing of the old run writes into the new one.
  auto startIn = [&](const std::string& folder) {
    Engine::Reset();
    Prefs::Close();
    DataFolder::SetOverride(folder);
    Prefs::Open(DataFolder::Path() + "/prefs.db");
    LoadGameplay();
    Frames(2);  // every start, and the voice read off the main thread
  };
  // A folder name that is not UTF-8 cannot be stored as it is in the document's text.
  const std::string odd = parent.path + "/voices\xff\xfe";
  startIn(odd);
  ASSERT_EQ(Prefs::Path(), odd + "/prefs.db");
  NewAnimalWithPanel();
  Press("RecordStartButton");
  Seconds(0.5);
  Press("RecordPauseButton");
  Press("RecordConfirmButton");
  // Only the file name is kept for the comparison. The folder part differs between the two passes
  // below.
  const std::string name = fs::path(Roster()->spawnedAnimals[0]->GetComponent<AnimalVoice>()->voicePath).filename();
  Prefs::Save();

  const std::string moved = parent.path + "/moved";
  // The first pass starts again in the same oddly named folder, where the stored text cannot hold
  // the exact path. The second renames the folder, so the stored path is out of date as well.
  for (const std::string& folder : {odd, moved}) {
    SCOPED_TRACE(folder);
    if (folder == moved) {
      // Closed before the rename, so that the store does not hold its file open under the old
      // name.
      Engine::Reset();
      Prefs::Close();
      fs::rename(odd, moved);
    }
    LogCapture log;
    startIn(folder);
    AnimalVoice* voice = Roster()->spawnedAnimals.at(0)->GetComponent<AnimalVoice>();
    ASSERT_TRUE(voice->voiceClip) << testing::PrintToString(log.Texts());
    EXPECT_EQ(voice->voicePath, folder + "/" + name);
  }
}

TEST_F(RecorderScene, VoiceFilesLeftUnfinishedByACrashAreRemovedAtStart) {
  const std::string guid = Guid::NewGuid();
  const std::string leftover = "animal_" + guid + ".wav.tmp-Ab12Cd";
  // Three near misses of the pattern: a finished voice, a temporary file that does not begin like
  // a voice, and a voice with seven characters after "tmp-" where the leftover has six. The
  // clean-up must take none of them.
  const std::string kept[] = {"animal_" + guid + ".wav", "notes.tmp-Ab12Cd", "animal_" + guid + ".wav.tmp-toolong"};
  for (const std::string& name : kept) ASSERT_TRUE(Files::WriteAtomic(DataPath() + "/" + name, "x"));
  ASSERT_TRUE(Files::WriteAtomic(DataPath() + "/" + leftover, "half a voice"));
  LogCapture log;
  Restart();
  Frames(1);
  EXPECT_FALSE(fs::exists(DataPath() + "/" + leftover));
  EXPECT_TRUE(log.Contains("Removed a voice file left unfinished: " + leftover));
  for (const std::string& name : kept) EXPECT_TRUE(Files::Exists(DataPath() + "/" + name)) << name;
}

TEST_F(RecorderScene, ThePanelsPartsDoNotOverlap) {
  Frames(1);
  auto rect = [](const char* name) { return Named(name, true)->GetComponent<RectTransform>()->ScreenRect(); };
  auto apart = [](Rect a, Rect b) {
    // Two rectangles are apart when one ends before the other begins on either axis. Edges that
    // just touch count as apart.
    return a.xMax() <= b.xMin() || b.xMax() <= a.xMin() || a.yMax() <= b.yMin() || b.yMax() <= a.yMin();
  };
  const Rect mic = rect("RecorderMic"), title = rect("VoiceRecorderTitle");
  EXPECT_TRUE(apart(mic, title));
  EXPECT_GE(title.yMin() - mic.yMax(), 12) << "room under the title's banner, which reaches a little below it";
  EXPECT_TRUE(apart(mic, rect("TimerText")));
  EXPECT_TRUE(apart(rect("RecordAnimation"), title));
  EXPECT_TRUE(apart(rect("RecordAnimation"), mic));
}

TEST_F(RecorderScene, CloseButtonDuringACaptureRestoresThroughTheShop) {
  Frames(1);
  AudioSource* music = Named("GameplayMusic")->GetComponent<AudioSource>();
  SceneObject* animal = NewAnimalWithPanel();
  Press("RecordStartButton");
  Seconds(1);
  LogCapture log;
  Press("VoiceRecorderCloseButton");
  // This line comes from the shop, so the button runs the shop's closing steps as well as the
  // recorder's. The checks below then show that the two together leave the game as it was before
  // the panel opened.
  EXPECT_TRUE(log.Contains("Exit"));  // the shop's own closing steps ran
  EXPECT_FALSE(Microphone::IsRecording(""));
  EXPECT_TRUE(music->isPlaying());
  EXPECT_TRUE(animal->GetComponent<AnimalVoice>()->audioSource->enabled());
  EXPECT_EQ(Character()->moveSpeed, 5);
  EXPECT_FALSE(Named("VoiceRecorderPanel", true)->activeSelf());
  EXPECT_TRUE(Named("RecordStartButton", true)->activeSelf());
  EXPECT_FALSE(Named("RecordAnimation", true)->activeSelf());
  EXPECT_FALSE(Recorder()->currentAnimal);
  EXPECT_FALSE(animal->GetComponent<AnimalVoice>()->voiceClip);
}

class CorruptVoiceScene : public RecorderScene {
 protected:
  // The record marks the animal as picked, so it starts in the character's hands, well within
  // hearing. The silence checked in the test is then due to the failed load and not to the
  // distance.
  void BeforeLoad() override {
    path = DataPath() + "/animal_" + Guid::NewGuid() + ".wav";
    ASSERT_TRUE(Files::WriteAtomic(path, "RIFF\x10\x00\x00\x00WAVEjunk"));
    Prefs::SetString("ANIMAL_JSON",
                     "{\"animals\":[{\"id\":0,\"prefabIndex\":1,\"position\":{\"x\":0,\"y\":0,\"z\":0},"
                     "\"isPicked\":true,\"voicePath\":\"" + path + "\",\"uniqueID\":\"\"}],\"coins\":[]}");
    Prefs::Save();
  }
  std::string path;
};

TEST_F(CorruptVoiceScene, LoadFailsAndTheAnimalStaysSilent) {
  LogCapture log;
  Frames(2);  // the roster starts the load; the file's answer lands before the next frame
  EXPECT_NE(InfoLine(log, "Load failed: "), nullptr) << testing::PrintToString(log.Texts());
  ASSERT_EQ(Roster()->spawnedAnimals.size(), 1u);
  SceneObject* animal = Roster()->spawnedAnimals[0].get();
  EXPECT_FALSE(animal->GetComponent<AnimalVoice>()->voiceClip);
  // Half a second beside the character gives the animal plenty of frames in which it could start a
  // voice if it had one.
  Frames(30);  // held beside the character
  EXPECT_FALSE(log.Contains(" PLAY"));
  // The document keeps the path as it was.
  EXPECT_EQ(Roster()->saveData.animals[0].voicePath, path);
}

}  // namespace

#pragma once
// The voice recorder of the gameplay scene: records a voice for the newest animal with the
// microphone, lets the player preview it, writes it as a WAV file in the data folder, gives it
// to the animal and stores its path in the animal document. While a capture runs the animal
// voices are switched off and the music is paused; both come back when the recording ends.
// At start-up the roster runs LoadVoice for every saved voice file.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Wav.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"

class AnimalVoice;
class AudioSource;
class Image;
class Text;

class VoiceRecorderManager : public Behaviour {
 public:
  // Every capture runs into a clip this long; a recording is cut to what was captured.
  static constexpr int kCaptureSeconds = 300;
  static constexpr int kSampleRate = 44100;
  // The longest voice file the recorder writes: a whole capture, mono, 16-bit, and the 44-byte
  // header (26,460,044 bytes). A larger file is none of ours and is not loaded.
  static constexpr size_t kMaxVoiceFileBytes = kWavHeaderBytes + size_t(kCaptureSeconds) * kSampleRate * 2;

 private:
  ClipRef recordedClip;  // the clip of the last capture; stays set after the capture ends
  ClipRef finalClip;     // the cut recording waiting to be confirmed
  std::string deviceName;
  std::string filePath;
  Ref<AudioSource> audioSource;  // plays the preview
  static constexpr int sampleRate = kSampleRate;

 public:
  // UI
  Ref<Text> timerText;         // optional
  Ref<Image> recordFillImage;  // optional

 private:
  bool isRecording = false;
  bool isPaused = false;
  float recordTime = 0;
  int currentSecond = 0;
  int microStep = 0;
  float stepTimer = 0;

 public:
  Ref<AnimalVoice> currentAnimal;  // the animal the next confirmed recording belongs to

  // Record Panel Buttons
  Ref<SceneObject> recordAnimation;
  Ref<SceneObject> recordStartBtn;
  Ref<SceneObject> recordPauseBtn;
  Ref<SceneObject> recordConfirmBtn;
  Ref<SceneObject> voiceRecorderPanel;

  // Recording Settings
  float maxRecordTime = 60;  // the bar is full here; the capture goes on

 private:
  std::vector<Ref<AudioSource>> disabledAnimalSources;

 public:
  Ref<SceneObject> gameplayBgMusic;  // optional

 private:
  Ref<AudioSource> backgroundMusicSource;
  bool wasBackgroundMusicPlaying = false;

 public:
  void Start() override;
  void Update() override;
  void OnDisable() override;

  void StartRecording();
  void PauseRecording();
  void ConfirmRecording();
  void StopRecording();
  void PlayRecording();
  void StopPlayback();
  // Back to idle. Called during a capture or a pause (the panel's close button), it ends the
  // capture and restores the voices, the music and the buttons as a stop does, without saving.
  void ResetTimer();

  // Loads a saved voice file into the animal's AnimalVoice; run it as a routine:
  //   StartRoutine(recorder->LoadVoice(record.voicePath, animal));
  // The file read is VoiceFileOf(storedPath); a file without samples is no voice.
  Routine LoadVoice(std::string storedPath, SceneObject* animal);

  // The voice file a stored path stands for: the file of the same name in the current data
  // folder when the name is "animal_" + a lower-case GUID + ".wav", whatever folder the stored
  // path names (the data folder may have moved since); empty for any other name.
  static std::string VoiceFileOf(const std::string& storedPath);
  // Removes what a crash during a voice write left in the data folder.
  static void RemoveUnfinishedVoiceFiles();

  bool recording() const { return isRecording; }
  bool paused() const { return isPaused; }
  const ClipRef& pendingClip() const { return finalClip; }

 private:
  void DisableAllAnimalAudioSources();
  void EnableAllAnimalAudioSources();
  void PauseBackgroundMusic();
  void ResumeBackgroundMusic();
  void ManageUIButtonsOnRecordStart();
  void ManageUIButtonsOnRecordPause();
  void ManageUIButtonsOnRecordStop();
  // Puts the counters and the fill back at nothing for a recording that starts (recording set)
  // or is dropped.
  void ResetCounters(bool recording);

  // Ends the running capture and cuts what it captured into a clip named `name` (none: the
  // capture is dropped), stored in finalClip when that is empty or `replace` is set.
  void EndCapture(const char* name, bool replace);
  static std::string NewVoicePath();
  void RestoreAfterRecording();

  bool capturing_ = false;  // a capture was started and has not been ended or cut yet
};

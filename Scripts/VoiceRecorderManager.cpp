#include "Scripts/VoiceRecorderManager.h"

#include <algorithm>
#include <filesystem>

#include "Scripts/AnimalPrefabController.h"
#include "Scripts/AnimalSaveData.h"
#include "Scripts/AnimalVoice.h"
#include "Scripts/PlayerController.h"
#include "Scripts/ReferenceManager.h"
#include "Scripts/SaveWav.h"
#include "Scripts/SoundManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Microphone.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/device/Application.h"
#include "engine/storage/ClipLoader.h"
#include "engine/storage/Files.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kVoicePrefix = "animal_", kVoiceSuffix = ".wav";

void Show(const Ref<SceneObject>& o, bool on) {
  if (o) o->SetActive(on);
}

bool IsGuidText(std::string_view s) {
  if (s.size() != 36) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  return true;
}

// "animal_" + a lower-case GUID + ".wav".
bool IsVoiceName(std::string_view name) {
  return name.size() == kVoicePrefix.size() + 36 + kVoiceSuffix.size() && name.starts_with(kVoicePrefix) &&
         name.ends_with(kVoiceSuffix) && IsGuidText(name.substr(kVoicePrefix.size(), 36));
}

std::string InDataFolder(const std::string& name) {
  return (fs::path(Application::persistentDataPath()) / name).string();
}

}  // namespace

std::string VoiceRecorderManager::VoiceFileOf(const std::string& storedPath) {
  const size_t slash = storedPath.find_last_of('/');
  const std::string name = slash == std::string::npos ? storedPath : storedPath.substr(slash + 1);
  return IsVoiceName(name) ? InDataFolder(name) : std::string();
}

void VoiceRecorderManager::RemoveUnfinishedVoiceFiles() {
  // What a crash in the middle of writing a voice file leaves: its temporary file.
  for (const Files::Leftover& left : Files::RemoveLeftovers(Application::persistentDataPath(), IsVoiceName)) {
    if (left.removed)
      Log::Info("Removed a voice file left unfinished: " + left.name);
    else
      Log::Warning("A voice file left unfinished cannot be removed: " + left.error);
  }
}

// A name no file of the data folder has, from random numbers of their own: a seeded run draws
// the same game numbers every time, and must still never reuse the name of an earlier voice.
std::string VoiceRecorderManager::NewVoicePath() {
  for (;;) {
    const std::string path = InDataFolder(std::string(kVoicePrefix) + Guid::NewUnseededGuid() + std::string(kVoiceSuffix));
    std::error_code ec;
    if (fs::symlink_status(path, ec).type() == fs::file_type::not_found) return path;
  }
}

void VoiceRecorderManager::Start() {
  const auto devices = Microphone::devices();
  if (!devices.empty()) deviceName = devices.front();
  filePath = (fs::path(Application::persistentDataPath()) / "recordedAudio.wav").string();
  audioSource = GetComponent<AudioSource>();
  if (!audioSource) audioSource = gameObject().AddComponent<AudioSource>();
  if (gameplayBgMusic) backgroundMusicSource = gameplayBgMusic->GetComponent<AudioSource>();
  RemoveUnfinishedVoiceFiles();
}

void VoiceRecorderManager::StartRecording() {
  if (!Permission::HasUserAuthorizedPermission(Permission::Microphone)) {
    // The player presses record again once the dialog has granted it.
    Permission::RequestUserPermission(Permission::Microphone);
    Log::Error("Recording could not start: the microphone permission is not granted");
    return;
  }
  // Nothing can listen: stay idle with the record button, rather than show a recording that
  // hears nothing. The capture starts before the voices and the music are touched, so a
  // failed start leaves them alone.
  ClipRef capture =
      Microphone::devices().empty() ? nullptr : Microphone::Start(deviceName, false, kCaptureSeconds, sampleRate);
  if (!capture) {
    Log::Error("Recording could not start: no microphone");
    return;
  }
  DisableAllAnimalAudioSources();
  PauseBackgroundMusic();
  recordedClip = std::move(capture);
  capturing_ = true;
  ManageUIButtonsOnRecordStart();
  if (SoundManager::Instance) SoundManager::Instance->RecordStartSound();
  ResetCounters(true);
  Log::Info("Recording Started - All animal AudioSources disabled, Background music paused");
}

void VoiceRecorderManager::Update() {
  if (!isRecording || isPaused) return;
  // A capture that has filled its clip ends by itself: keep it and wait for the confirmation,
  // exactly as after a pause.
  if (capturing_ && !Microphone::IsRecording(deviceName)) {
    PauseRecording();
    return;
  }
  recordTime += Time::deltaTime;
  currentSecond = int(recordTime);
  stepTimer += Time::deltaTime;
  if (stepTimer >= 0.04f) {
    ++microStep;
    stepTimer = 0;
  }
  if (microStep >= 11) microStep = 1;
  if (timerText) timerText->text = Fmt::Pad(currentSecond, 2) + ":" + Fmt::Pad(microStep, 2);
  if (recordFillImage) recordFillImage->SetFillAmount(recordTime / maxRecordTime);
}

void VoiceRecorderManager::PauseRecording() {
  if (!isRecording) return;
  isPaused = true;
  if (SoundManager::Instance) SoundManager::Instance->RecordStartSound();
  EndCapture("PartialClip", true);
  ManageUIButtonsOnRecordPause();
  Log::Info("Recording Paused - Ready to Confirm");
}

void VoiceRecorderManager::ConfirmRecording() {
  if (!finalClip && !recordedClip) {
    Log::Info("No recording to confirm");
    return;
  }
  StopRecording();
}

void VoiceRecorderManager::StopRecording() {
  if (!isRecording) return;
  isRecording = false;
  isPaused = false;
  StopPlayback();
  if (SoundManager::Instance) SoundManager::Instance->RecordEndSound();
  EndCapture("FinalClip", false);

  AnimalVoice* animal = currentAnimal.get();
  if (!finalClip || !animal) {
    RestoreAfterRecording();
    return;
  }

  const std::string path = NewVoicePath();
  std::string error;
  if (!SaveWav::Save(path, finalClip, &error)) {
    // The file is written under a temporary name and only renamed into place once whole, so
    // nothing of it is left; the animal keeps the voice it had.
    Log::Error("Voice could not be saved: " + error);
    RestoreAfterRecording();
    return;
  }

  const ClipRef oldClip = animal->voiceClip;
  const std::string oldPath = animal->voicePath;
  animal->voiceClip = finalClip;
  animal->voicePath = path;
  if (ReferenceManager::instance) {
    if (AnimalPrefabController* roster = ReferenceManager::instance->animalPrefabController) {
      auto& records = roster->saveData.animals;
      const auto& spawned = roster->spawnedAnimals;
      AnimalData* record = nullptr;
      for (size_t i = 0; i < records.size() && i < spawned.size(); ++i) {
        if (spawned[i] && spawned[i].get() == &animal->gameObject()) {
          record = &records[i];
          break;
        }
      }
      const std::string recordPath = record ? record->voicePath : std::string();
      if (record) record->voicePath = path;
      if (!roster->SaveToJSON()) {
        // The file would be a voice the next start never finds: the animal keeps the voice it
        // had, and the document waiting in the store names that one again.
        if (record) record->voicePath = recordPath;
        roster->SaveToJSON();
        animal->voiceClip = oldClip;
        animal->voicePath = oldPath;
        Files::Remove(path);
        RestoreAfterRecording();
        Log::Error("Voice not saved: the game cannot save right now");
        return;
      }
    }
  }

  RestoreAfterRecording();
  Log::Info("✅ Voice saved correctly: " + path);
}

void VoiceRecorderManager::PlayRecording() {
  if (!finalClip || !audioSource) return;
  audioSource->clip = finalClip;
  audioSource->loop = true;
  audioSource->Play();
}

void VoiceRecorderManager::StopPlayback() {
  if (audioSource) audioSource->Stop();
}

void VoiceRecorderManager::ResetCounters(bool recording) {
  recordTime = 0;
  currentSecond = 0;
  microStep = 0;
  stepTimer = 0;
  isRecording = recording;
  isPaused = false;
  if (recordFillImage) recordFillImage->SetFillAmount(0);
}

void VoiceRecorderManager::ResetTimer() {
  if (isRecording) {
    // Closed during a capture or a pause: nothing is saved, everything the recording took
    // comes back.
    isRecording = false;
    isPaused = false;
    EndCapture(nullptr, false);
    EnableAllAnimalAudioSources();
    ResumeBackgroundMusic();
    ManageUIButtonsOnRecordStop();
  }
  StopPlayback();
  ResetCounters(false);
  if (timerText) timerText->text = "00:00";
  finalClip.reset();
  // One recording serves one animal: the next one needs a new target.
  currentAnimal.reset();
}

void VoiceRecorderManager::OnDisable() {
  EnableAllAnimalAudioSources();
  ResumeBackgroundMusic();
  if (isRecording && capturing_) {
    capturing_ = false;
    if (Microphone::IsRecording(deviceName)) Microphone::End(deviceName);
  }
}

Routine VoiceRecorderManager::LoadVoice(std::string storedPath, SceneObject* animal) {
  Ref<SceneObject> target(animal);
  const std::string path = VoiceFileOf(storedPath);
  if (path.empty()) {
    Log::Warning("Skipped a voice path that is not a voice file: " + Fmt::Clip(storedPath));
    co_return;
  }
  if (!Files::Exists(path)) {
    Log::Info("File not found: " + path);
    co_return;
  }
  // Read as a file and decoded off the main thread, one voice at a time; any malformed file,
  // or one longer than the recorder writes, is an error text.
  ClipLoadResult result = co_await LoadLocalClip(path, kMaxVoiceFileBytes);
  if (!result.clip) {
    Log::Info("Load failed: " + result.error);
    co_return;
  }
  if (result.clip->frames() == 0) {
    Log::Info("Load failed: " + path + " holds no sound");
    co_return;
  }
  if (target)
    if (auto* voice = target->GetComponent<AnimalVoice>()) {
      voice->voiceClip = result.clip;
      voice->voicePath = path;
    }
}

void VoiceRecorderManager::DisableAllAnimalAudioSources() {
  disabledAnimalSources.clear();
  for (AnimalVoice* voice : FindObjectsOfType<AnimalVoice>(true)) {
    AudioSource* source = voice->GetComponent<AudioSource>();
    if (!source || !source->enabled()) continue;
    disabledAnimalSources.emplace_back(source);
    source->SetEnabled(false);
    Log::Info("Disabled AudioSource for: " + voice->gameObject().name);
  }
  Log::Info("Total " + std::to_string(disabledAnimalSources.size()) + " animal AudioSources disabled");
}

void VoiceRecorderManager::EnableAllAnimalAudioSources() {
  for (const auto& source : disabledAnimalSources) {
    if (!source) continue;
    source->SetEnabled(true);
    Log::Info("Enabled AudioSource for: " + source->gameObject().name);
  }
  disabledAnimalSources.clear();
  Log::Info("All animal AudioSources enabled back");
}

void VoiceRecorderManager::PauseBackgroundMusic() {
  if (!backgroundMusicSource) return;
  wasBackgroundMusicPlaying = backgroundMusicSource->isPlaying();
  if (wasBackgroundMusicPlaying) {
    backgroundMusicSource->Pause();
    Log::Info("Background music paused");
  }
}

void VoiceRecorderManager::ResumeBackgroundMusic() {
  if (!backgroundMusicSource || !wasBackgroundMusicPlaying) return;
  backgroundMusicSource->UnPause();
  Log::Info("Background music resumed");
}

void VoiceRecorderManager::ManageUIButtonsOnRecordStart() {
  Show(recordAnimation, true);
  Show(recordStartBtn, false);
  Show(recordPauseBtn, true);
  Show(recordConfirmBtn, false);
}

void VoiceRecorderManager::ManageUIButtonsOnRecordPause() {
  Show(recordAnimation, true);
  Show(recordStartBtn, false);
  Show(recordPauseBtn, false);
  Show(recordConfirmBtn, true);
}

void VoiceRecorderManager::ManageUIButtonsOnRecordStop() {
  Show(recordAnimation, false);
  Show(recordStartBtn, true);
  Show(recordPauseBtn, false);
  Show(recordConfirmBtn, false);
  Show(voiceRecorderPanel, false);
  // Releases the character that the shop froze.
  if (ReferenceManager::instance && ReferenceManager::instance->playerController)
    ReferenceManager::instance->playerController->moveSpeed = PlayerController::kWalkSpeed;
}

void VoiceRecorderManager::RestoreAfterRecording() {
  EnableAllAnimalAudioSources();
  ResumeBackgroundMusic();
  ManageUIButtonsOnRecordStop();
  ResetTimer();
}

void VoiceRecorderManager::EndCapture(const char* name, bool replace) {
  if (!capturing_) return;
  capturing_ = false;
  int frames = 0;
  if (Microphone::IsRecording(deviceName)) {
    frames = Microphone::GetPosition(deviceName);
    Microphone::End(deviceName);
  } else if (recordedClip) {
    // A capture that is not looping ends by itself only once its clip is full.
    frames = recordedClip->frames();
  }
  if (!name || frames < 1 || !recordedClip || (finalClip && !replace)) return;
  frames = std::min(frames, recordedClip->frames());
  const int channels = recordedClip->channels();
  ClipRef cut = AudioClip::Create(name, frames, channels, sampleRate);
  if (!cut) return;
  recordedClip->GetData(cut->samples().data(), size_t(frames) * size_t(channels), 0);
  finalClip = std::move(cut);
}

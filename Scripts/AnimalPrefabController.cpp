/*
 * Holds the roster of animals and its saved document and keeps the two in agreement.
 * spawnedAnimals and saveData.animals run in step: the object at an index belongs to the record at
 * that index, so entries are added to both together and GetAnimalID's result can index either.
 * Start restores the scene from the document; spawning, picking, dropping, hops and coin pick-ups
 * then change the records and call SaveToJSON. Loops for coins and voice run beside this, kept by
 * the animal's instance id so that a restart replaces the old loop.
 */
#include "Scripts/AnimalPrefabController.h"

#include <algorithm>
#include <string>

#include "Scripts/AnimalEmojiManager.h"
#include "Scripts/AnimalHitReaction.h"
#include "Scripts/AnimalVoice.h"
#include "Scripts/CoinCollect.h"
#include "Scripts/GlobleData.h"
#include "Scripts/ReferenceManager.h"
#include "Scripts/VoiceRecorderManager.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/Animator.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Files.h"
#include "engine/storage/Prefs.h"

namespace {
const Vector3 kDropOffset{1.0f, 0.25f, 0.0f};

VoiceRecorderManager* Recorder() {
  return ReferenceManager::instance ? ReferenceManager::instance->voiceRecorderManager.get() : nullptr;
}
}  // namespace

// ---- start and restore ----

void AnimalPrefabController::Start() {
  LoadFromJSON();
  if (!emojiManager) emojiManager = FindObjectOfType<AnimalEmojiManager>();
  if (!playerTransform) playerTransform = FindWithTag("Player");
}

void AnimalPrefabController::LoadFromJSON() {
  saveData = AnimalSaveData{};
  if (Prefs::HasKey(saveKey)) {
    std::string text = Prefs::GetString(saveKey);
    std::string why;
    std::vector<std::string> dropped;
    const bool read = ReadAnimalDocument(text, saveData, &why, &dropped);
    // Records of coins collected (kept by older builds) are dropped: the next save leaves them out.
    if (saveData.coins) std::erase_if(*saveData.coins, [](const CoinPopupData& c) { return c.collected; });
    if (!read) {
      // A value that is no text at all the store kept aside as it was read, and said so.
      if (Prefs::StringSize(saveKey))
        KeepDocumentAside(text, "The saved animals cannot be read (" + why + ")", "the game starts with no animals");
    } else if (!dropped.empty()) {
      for (const std::string& d : dropped) Log::Warning("Saved animals: " + d);
      KeepDocumentAside(text, "Parts of the saved animals cannot be read", "everything else is restored");
    } else {
      // Only a text read in full is adopted. This comes before the loop below corrects records, so
      // those corrections count as differences and go out with the next save.
      documentWriter.Adopt(saveData, std::move(text));  // the first save then edits the stored text
    }
  }
  // The ids belong to the list just replaced; NewCoinId by itself notices a replacement only when
  // the new list is shorter than its count.
  coinIdsInUse.clear();
  coinIdsCounted = 0;

  // One animal in the hands at most: of a document that marks several as carried, the last one
  // stays in the hands and the others are put down where they are.
  int carried = -1;
  // A record without a template cannot be held, so it does not count: with records 0 and 2 marked
  // and no template for 2, animal 0 stays in the hands.
  for (size_t i = 0; i < saveData.animals.size(); ++i)
    if (saveData.animals[i].isPicked && HasTemplate(saveData.animals[i])) carried = int(i);

  for (size_t i = 0; i < saveData.animals.size(); ++i) {
    AnimalData& record = saveData.animals[i];
    if (!HasTemplate(record)) {
      // Kept as it is in the document; the roster keeps its place empty so indices still match.
      Log::Error("Animal " + std::to_string(record.id) + " has the template index " +
                 std::to_string(record.prefabIndex) + ", but there are " + std::to_string(animalPrefabs.size()) +
                 " animal templates; it is kept in the save data and not placed");
      spawnedAnimals.emplace_back();
      continue;
    }
    if (record.isPicked && int(i) != carried) {
      Log::Warning("Animal " + std::to_string(record.id) + " was saved as carried together with another one; it is put down");
      record.isPicked = false;
    }
    if (const Vector3 inside = KeepOnGround(record.position); HasGround() && !(inside == record.position)) {
      Log::Warning("Animal " + std::to_string(record.id) + " was saved outside the fence at " + Fmt::Vec(record.position) +
                   "; it comes back at " + Fmt::Vec(inside));
      record.position = inside;
    }
    SceneObject* animal = Instantiate(animalPrefabs[size_t(record.prefabIndex)], record.position, Quaternion::identity());
    spawnedAnimals.emplace_back(animal);
    if (record.isPicked) {
      Attach(*animal);
      pickedAnimal = animal;
      currentAnimal = animal;
    } else if (emojiManager) {
      emojiManager->StartSpawningOnAnimal(animal);
    }
    StartVoiceLoop(animal);
    if (!record.isPicked) StartCoinSystem(animal, record.id);
    RestoreVoice(record, animal);
  }
  LoadCoins();
}

bool AnimalPrefabController::HasTemplate(const AnimalData& record) const {
  return record.prefabIndex >= 0 && record.prefabIndex < int(animalPrefabs.size());
}

// Both axes need a minimum below the maximum; otherwise there is no fence and KeepOnGround returns
// positions unchanged.
bool AnimalPrefabController::HasGround() const {
  return groundMin.x < groundMax.x && groundMin.y < groundMax.y;
}

Vector3 AnimalPrefabController::KeepOnGround(Vector3 p) const {
  if (!HasGround()) return p;
  // NaN is no place on the ground either: it lands in the middle.
  auto clamp = [](float v, float lo, float hi) { return v >= lo ? (v <= hi ? v : hi) : (v < lo ? lo : (lo + hi) / 2); };
  // With a range of -5 to 5, 7 becomes 5 and -9 becomes -5. NaN fails v >= lo and v < lo alike, so
  // it reaches (lo + hi) / 2, which is 0. z passes through.
  return {clamp(p.x, groundMin.x, groundMax.x), clamp(p.y, groundMin.y, groundMax.y), p.z};
}

// Keeps a stored document that cannot be read (whole or in part) in a file of its own, so the
// first save, which replaces it in the store, loses nothing.
void AnimalPrefabController::KeepDocumentAside(const std::string& text, const std::string& what,
                                               const std::string& outcome) {
  std::string path, err;
  if (Files::KeepAside(DataFolder::Path(), saveKey, ".json", text, &path, &err))
    Log::Error(what + "; the text is kept in " + path + " and " + outcome);
  else
    Log::Error(what + " and the text cannot be kept in a file (" + err + "); " + outcome + ". The text was: " +
               Fmt::Clip(text));
}

// The record keeps its voicePath even when nothing is loaded: a path that is no voice file is
// logged, a missing file is passed over without a message.
void AnimalPrefabController::RestoreVoice(const AnimalData& record, SceneObject* animal) {
  if (record.voicePath.empty()) return;
  const std::string path = VoiceRecorderManager::VoiceFileOf(record.voicePath);
  if (path.empty()) {
    Log::Warning("Voice of " + animal->name + " skipped: " + Fmt::Clip(record.voicePath) + " is not a voice file");
    return;
  }
  if (!Files::Exists(path)) return;
  if (VoiceRecorderManager* recorder = Recorder()) StartRoutine(recorder->LoadVoice(path, animal));
}

// A kick reaction still under way would go on writing the animal's position over the carry
// point or the drop spot.
void AnimalPrefabController::EndKickReaction(SceneObject& animal) {
  if (auto* reaction = animal.GetComponent<AnimalHitReaction>()) reaction->EndReaction();
}

void AnimalPrefabController::Attach(SceneObject& animal) {
  if (!animalSpawnPoint) return;
  animal.transform().SetParent(&animalSpawnPoint->transform(), true);
  animal.transform().SetLocalPosition(Vector3::zero());
}

// ---- the document ----

bool AnimalPrefabController::SaveToJSON() {
  dropsToSave = false;  // the whole document goes
  if (!saveData.coins) saveData.coins.emplace();
  AnimalDocumentWriter::PrefsTarget stored(saveKey);
  documentWriter.Write(saveData, stored);
  return Prefs::Save();
}

// Finds the animal by object identity and gives its place in the roster, which is also the index
// of its record; -1 when it is not there.
int AnimalPrefabController::GetAnimalID(const SceneObject* animal) const {
  if (!animal) return -1;  // an empty place of the roster is no animal
  for (size_t i = 0; i < spawnedAnimals.size(); ++i)
    if (spawnedAnimals[i].get() == animal) return int(i);
  return -1;
}

// ---- spawn, selection, pick and drop ----

void AnimalPrefabController::SpawnAnimal(int index) {
  if (index < 0 || index >= int(animalPrefabs.size())) {
    Log::Error("Cannot spawn animal " + std::to_string(index) + ": there are " +
               std::to_string(animalPrefabs.size()) + " animal templates");
    return;
  }
  if (!animalSpawnPoint) {
    Log::Error("Cannot spawn animal " + std::to_string(index) + ": the roster has no carry point");
    return;
  }
  // One animal in the hands at a time: the held one is put down first.
  if (pickedAnimal) DropAnimal();

  Transform& carry = animalSpawnPoint->transform();
  SceneObject* animal = Instantiate(animalPrefabs[size_t(index)], carry.position(), Quaternion::identity());
  Attach(*animal);
  spawnedAnimals.emplace_back(animal);
  currentAnimal = animal;
  pickedAnimal = animal;

  if (auto* voice = animal->GetComponent<AnimalVoice>()) {
    if (VoiceRecorderManager* recorder = Recorder()) recorder->currentAnimal = voice;
    Log::Info("Animal assigned for recording: " + animal->name);
  }

  AnimalData record;
  // The object is already in the roster, so its index is the size less one: the fourth animal gets
  // id 3, and push_back below puts its record at index 3.
  record.id = int(spawnedAnimals.size()) - 1;
  record.prefabIndex = index;
  record.position = animal->transform().position();
  record.voicePath = "";
  record.isPicked = true;
  saveData.animals.push_back(record);

  // Neither emoji nor coins are started here, as the animal arrives in the hands; DropAnimal
  // starts both.
  StartVoiceLoop(animal);
  // The animal of a purchase has arrived: saved in one flush with the document.
  if (const int pending = GlobleData::PendingAnimals(); pending > 0) GlobleData::SetPendingAnimals(pending - 1);
  SaveToJSON();
}

void AnimalPrefabController::SetSelectedAnimal(SceneObject* animal) {
  if (!animal) return;
  if (!pickedAnimal) {
    currentAnimal = animal;
    Log::Info("Selected animal set to: " + animal->name);
  } else {
    Log::Info("Cannot select " + animal->name + " because " + pickedAnimal->name + " is already picked");
  }
}

void AnimalPrefabController::ClearSelectedAnimal() {
  if (currentAnimal && currentAnimal != pickedAnimal) {
    currentAnimal = nullptr;
    Log::Info("Selected animal cleared");
  }
}

void AnimalPrefabController::PickAnimal() {
  if (!currentAnimal) {
    Log::Info("No animal selected! Walk near an animal first.");
    return;
  }
  SceneObject* animal = currentAnimal.get();
  if (playerTransform) {
    // Being selected is not enough, since the animal may have moved after the player walked up;
    // the distance is measured at the moment of picking.
    const float distance = Vector3::Distance(playerTransform->transform().position(), animal->transform().position());
    if (distance > kPickDistance) {
      Log::Info("Too far from " + animal->name + "! Distance: " + Fmt::F2(distance) + ". Get closer to pick.");
      currentAnimal = nullptr;
      return;
    }
  }
  if (pickedAnimal) {
    Log::Info("Already holding " + pickedAnimal->name + ". Drop it first before picking another.");
    return;
  }
  const int id = GetAnimalID(animal);
  if (id < 0 || id >= int(saveData.animals.size())) {
    Log::Info("Animal not found in save data!");
    currentAnimal = nullptr;
    return;
  }
  AnimalData& record = saveData.animals[size_t(id)];
  if (record.isPicked) {
    Log::Info("This animal is already picked!");
    currentAnimal = nullptr;
    return;
  }
  if (emojiManager) {
    emojiManager->StopSpawningOnAnimal(animal);
    Log::Info("Stopped emoji for: " + animal->name + " before pickup");
  }
  EndKickReaction(*animal);
  pickedAnimal = animal;
  Attach(*animal);
  // This flag also ends the animal's coin loop, which is not stopped here: CoinRoutine reads it
  // after its current wait and returns without dropping a coin.
  record.isPicked = true;
  Log::Info("Picked animal: " + animal->name);
  SaveToJSON();
}

void AnimalPrefabController::DropAnimal() {
  if (!pickedAnimal) {
    Log::Info("No animal to drop!");
    return;
  }
  SceneObject* animal = pickedAnimal.get();
  const int id = GetAnimalID(animal);
  if (id < 0 || id >= int(saveData.animals.size())) return;

  EndKickReaction(*animal);
  Transform& t = animal->transform();
  const Vector3 carry = animalSpawnPoint ? animalSpawnPoint->transform().position() : t.position();
  t.SetParent(nullptr, true);
  // From a carry point at (2, 1, 0) the spot is (3, 1.25, 0), unless the fence lies nearer and
  // pulls it back.
  const Vector3 spot = KeepOnGround(carry + kDropOffset);
  t.SetPosition(spot);

  AnimalData& record = saveData.animals[size_t(id)];
  record.isPicked = false;
  record.position = spot;

  Log::Info("Dropped animal: " + animal->name);
  if (emojiManager) {
    emojiManager->StartSpawningOnAnimal(animal);
    Log::Info("Started emoji for: " + animal->name + " after drop");
  }
  currentAnimal = nullptr;
  // The loop from before the pick may still be in its wait. StartCoinSystem stops it, so a pick
  // and drop within one interval do not leave two loops dropping coins for the same animal.
  StartCoinSystem(animal, id);
  pickedAnimal = nullptr;
  SaveToJSON();
}

// HitRoutine reports the end of a hop here. The place is held inside the fence before it is
// recorded; for a carried animal only the record changes, as its object hangs on the carry point.
void AnimalPrefabController::UpdateAnimalPosition(SceneObject* animal, Vector3 newPosition) {
  const int id = GetAnimalID(animal);
  if (id < 0 || id >= int(saveData.animals.size())) {
    Log::Warning("Animal not found in list: " + (animal ? animal->name : std::string()));
    return;
  }
  AnimalData& record = saveData.animals[size_t(id)];
  newPosition = KeepOnGround(newPosition);
  record.position = newPosition;
  if (!record.isPicked) animal->transform().SetPosition(newPosition);
  SaveToJSON();
  Log::Info("Position saved for " + animal->name + ": " + Fmt::Vec(newPosition));
}

// ---- coin drops ----

void AnimalPrefabController::StartCoinSystem(SceneObject* animal, int id) {
  if (!animal) return;
  const uint64_t key = animal->instanceId();
  if (auto it = activeCoinRoutines.find(key); it != activeCoinRoutines.end()) {
    StopRoutine(it->second);
    activeCoinRoutines.erase(it);
  }
  activeCoinRoutines.emplace(key, StartRoutine(CoinRoutine(animal, id)));
}

Routine AnimalPrefabController::CoinRoutine(Ref<SceneObject> animal, int id) {
  for (;;) {
    if (!animal || id < 0 || id >= int(saveData.animals.size())) co_return;
    // The wait comes first, so the first coin falls one interval after the loop starts. A pick-up
    // or removal during the wait is seen right after it, before the position is read.
    co_await Seconds{kCoinInterval};
    if (saveData.animals[size_t(id)].isPicked || !animal) co_return;
    SpawnCoinPopup(animal->transform().position());
  }
}

void AnimalPrefabController::SpawnCoinPopup(Vector3 startPos) {
  if (!coinPrefab) return;
  SceneObject* coin = Instantiate(coinPrefab, startPos, Quaternion::identity());
  const float x = Random::Range(-1.5f, 1.5f);
  const float y = Random::Range(-1.5f, -0.5f);
  // An animal at (2, 3) gets its coin at x 0.5 to 3.5 and y 1.5 to 2.5, so it comes to rest lower
  // than the animal.
  const Vector3 targetPos = startPos + Vector3{x, y, 0};
  StartRoutine(CoinFallAnimation(coin, startPos, targetPos));

  // NewCoinId reads through saveData.coins without a check, so the list must exist before it is
  // called.
  if (!saveData.coins) saveData.coins.emplace();
  const int id = NewCoinId();
  if (auto* collect = coin->GetComponent<CoinCollect>()) collect->SetID(id);
  CoinPopupData record;
  record.coinId = id;
  // The resting place is stored, not the starting one, so a game closed during the fall brings the
  // coin back where it would have landed.
  record.position = targetPos;
  record.collected = false;
  saveData.coins->push_back(record);
  dropsToSave = true;
}

// SpawnCoinPopup only raises dropsToSave; saving here lets coins dropped since the last call share
// one write.
void AnimalPrefabController::LateUpdate() {
  if (dropsToSave) SaveToJSON();
}

// Coins dropped since the last LateUpdate would miss the store if the object is switched off
// before the next one.
void AnimalPrefabController::OnDisable() {
  if (dropsToSave) SaveToJSON();
}

// The hash of a fresh GUID, drawn again while a record of the document already has it, so a
// pick-up always takes its own coin's record.
int AnimalPrefabController::NewCoinId() {
  const std::vector<CoinPopupData>& coins = *saveData.coins;
  if (coinIdsCounted > coins.size()) {  // the list was replaced
    coinIdsInUse.clear();
    coinIdsCounted = 0;
  }
  // coinIdsCounted is how many records from the front of the list have their ids in the set, so
  // only newer ones are added: with 10 counted and 12 in the list, the loop takes just the records
  // at 10 and 11.
  for (; coinIdsCounted < coins.size(); ++coinIdsCounted) coinIdsInUse.insert(coins[coinIdsCounted].coinId);
  int id;
  do id = Guid::Hash32(Guid::NewGuid());
  while (coinIdsInUse.count(id));
  return id;
}

Routine AnimalPrefabController::CoinFallAnimation(Ref<SceneObject> coin, Vector3 startPos, Vector3 targetPos) {
  const float duration = Random::Range(0.4f, 0.8f);
  float t = 0;
  const float peakX = Random::Range(-0.5f, 0.5f);
  const float peakY = Random::Range(1.0f, 2.0f);
  const Vector3 peak = startPos + Vector3{peakX, peakY, 0};
  while (t < duration) {
    if (!coin) co_return;
    t += Time::deltaTime;
    const float u = Mathf::Clamp01(t / duration);
    Transform& ct = coin->transform();
    // Blending the two lerps with the same u gives a quadratic curve that bends towards peak
    // without touching it: for heights 0, 2 and -1, the halfway height is 0.25 * 0 + 0.5 * 2 +
    // 0.25 * -1 = 0.75.
    ct.SetPosition(Vector3::Lerp(Vector3::Lerp(startPos, peak, u), Vector3::Lerp(peak, targetPos, u), u));
    ct.SetLocalRotation(ct.localRotation() * Quaternion::Euler(0, 0, 200.0f * Time::deltaTime));
    co_await NextFrame{};
  }
  if (!coin) co_return;
  coin->transform().SetPosition(targetPos);
  RoutineHandle bounce = StartRoutine(CoinBounce(coin));
  co_await bounce;
}

Routine AnimalPrefabController::CoinBounce(Ref<SceneObject> coin) {
  if (!coin) co_return;
  const Vector3 basePos = coin->transform().position();
  const Vector3 up = basePos + Vector3{0, 0.2f, 0};
  float t = 0;
  while (t < 1) {
    // At 5 per second each half lasts about 0.2 seconds; min keeps the last, overshooting step on
    // the end point, so the coin finishes exactly at basePos.
    t += 5 * Time::deltaTime;
    if (!coin) co_return;
    coin->transform().SetPosition(Vector3::Lerp(basePos, up, std::min(t, 1.0f)));
    co_await NextFrame{};
  }
  t = 0;
  while (t < 1) {
    t += 5 * Time::deltaTime;
    if (!coin) co_return;
    coin->transform().SetPosition(Vector3::Lerp(up, basePos, std::min(t, 1.0f)));
    co_await NextFrame{};
  }
}

// Restored coins skip the fall and bounce at their recorded place, each given its saved id so that
// its pick-up finds the right record.
void AnimalPrefabController::LoadCoins() {
  if (!saveData.coins || saveData.coins->empty() || !coinPrefab) return;
  for (const CoinPopupData& record : *saveData.coins) {
    if (record.collected) continue;
    SceneObject* coin = Instantiate(coinPrefab, record.position, Quaternion::identity());
    if (auto* collect = coin->GetComponent<CoinCollect>()) collect->SetID(record.coinId);
    StartRoutine(CoinBounce(coin));
  }
}

void AnimalPrefabController::RemoveCoinFromSave(int id) {
  if (!saveData.coins) return;
  std::vector<CoinPopupData>& coins = *saveData.coins;
  const auto it = std::find_if(coins.begin(), coins.end(), [id](const CoinPopupData& c) { return c.coinId == id; });
  if (it != coins.end()) {
    // A removal inside the counted front part shortens that part by one: with 5 coins and 4
    // counted, taking index 1 leaves 4 coins and 3 counted, and the uncounted one is still at the
    // end. Taking index 4 leaves the count alone.
    if (size_t(it - coins.begin()) < coinIdsCounted) {
      if (auto counted = coinIdsInUse.find(id); counted != coinIdsInUse.end()) coinIdsInUse.erase(counted);
      --coinIdsCounted;
    }
    coins.erase(it);
  }
  SaveToJSON();
}

// ---- voice loop ----

void AnimalPrefabController::StartVoiceLoop(SceneObject* animal) {
  if (!animal) return;
  const uint64_t key = animal->instanceId();
  if (auto it = activeVoiceRoutines.find(key); it != activeVoiceRoutines.end()) {
    StopRoutine(it->second);
    activeVoiceRoutines.erase(it);
  }
  activeVoiceRoutines.emplace(key, StartRoutine(VoiceLoop(animal)));
}

Routine AnimalPrefabController::VoiceLoop(Ref<SceneObject> animal) {
  const Ref<Animator> anim = animal ? animal->GetComponent<Animator>() : nullptr;
  while (animal) {
    // The trigger fires at once and then after each interval, carried or not; without an Animator
    // the loop only waits. It ends at the first check after the animal is gone.
    if (anim) anim->SetTrigger("voice");
    co_await Seconds{kVoiceInterval};
  }
}

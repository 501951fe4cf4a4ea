#include "Scripts/CoinCollect.h"

#include <algorithm>

#include "Scripts/AnimalPrefabController.h"
#include "Scripts/CoinManager.h"
#include "Scripts/ReferenceManager.h"
#include "Scripts/SoundManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"

void CoinCollect::OnTriggerEnter2D(Collider2D& other) {
  if (!other.gameObject().CompareTag("Player")) return;
  // The coin's own arc can carry it out of the character's reach and back in; that is not a
  // new touch, and starting over each time could keep the coin circling the character.
  if (isMagnetActive && player && &player->gameObject() == &other.gameObject()) return;
  // A touch starts the flight (again) from wherever the coin is now.
  player = &other.transform();
  isMagnetActive = true;
  startPos = transform().position();
  t = 0;
}

void CoinCollect::Update() {
  if (!isMagnetActive || !player) return;
  t += coinMoveSpeed * Time::deltaTime;
  float u = std::clamp(t, 0.f, 1.f);
  float s = u * u * (3 - 2 * u);
  Vector3 target = player->position();  // the end of the curve follows the character
  Vector3 control = (startPos + target) / 2 + Vector3{0, arcHeight, 0};
  Vector3 at = BezierCurve(startPos, control, target, s);
  transform().SetPosition(at);
  if (Vector3::Distance(at, target) < kCollectDistance) Collect();
}

Vector3 CoinCollect::BezierCurve(Vector3 a, Vector3 b, Vector3 c, float k) const {
  k = std::clamp(k, 0.f, 1.f);
  return Vector3::Lerp(Vector3::Lerp(a, b, k), Vector3::Lerp(b, c, k), k);
}

void CoinCollect::Collect() {
  isMagnetActive = false;
  if (CoinManager::instance) {
    CoinManager::instance->Add_Coins(kCoinValue);
    CoinManager::instance->UpdateUI();
    if (SoundManager::Instance) SoundManager::Instance->CoinCollectSound();
  }
  if (ReferenceManager::instance && ReferenceManager::instance->animalPrefabController)
    ReferenceManager::instance->animalPrefabController->RemoveCoinFromSave(coinId);
  gameObject().SetActive(false);  // it stays in the scene, switched off, until the scene ends
}

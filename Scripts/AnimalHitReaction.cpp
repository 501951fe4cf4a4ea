/*
 * Plays the hop as one routine that writes the transform frame by frame, with isHit locking out
 * further kicks until it ends or EndReaction cuts it short. The rotation read in Start is the
 * upright pose both ways return to, and the roster saves the landing place once the animal stands.
 */
#include "Scripts/AnimalHitReaction.h"

#include "Scripts/AnimalPrefabController.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace {
constexpr float kRecoverySeconds = 0.15f;
constexpr float kRestSeconds = 0.05f;

// Normalised linear interpolation along the shorter way, factor limited to 0..1.
Quaternion Nlerp(Quaternion a, Quaternion b, float t) {
  t = Mathf::Clamp01(t);
  // A quaternion and its negative are the same rotation; flipping b when the dot product is
  // negative keeps the blend on the shorter arc.
  if (a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0) b = {-b.x, -b.y, -b.z, -b.w};
  Quaternion r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
  const float n = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
  return n > 1e-6f ? Quaternion{r.x / n, r.y / n, r.z / n, r.w / n} : b;
}
}  // namespace

void AnimalHitReaction::Start() {
  prefabController = FindObjectOfType<AnimalPrefabController>();
  originalRotation = transform().rotation();
}

void AnimalHitReaction::TakeHit(Vector2 dir) {
  if (isHit) return;
  reaction = StartRoutine(HitRoutine(dir.normalized()));
}

void AnimalHitReaction::EndReaction() {
  if (!isHit) return;
  StopRoutine(reaction);
  reaction = {};
  transform().SetRotation(originalRotation);
  isHit = false;
}

Routine AnimalHitReaction::HitRoutine(Vector2 dir) {
  isHit = true;
  const Vector3 start = transform().position();
  Vector3 target = start + Vector3{dir.x * moveDistance, dir.y * moveDistance, 0};
  if (prefabController) target = prefabController->KeepOnGround(target);  // never over the fence
  const Quaternion tilt = Quaternion::Euler(0, 0, -dir.x * tiltAmount);
  float hop = 0;
  while (hop < moveDuration) {
    const float t = hop / moveDuration;
    const float e = Mathf::EaseOutQuad(t);
    // The arc peaks at t = 0.5, where 4 * t * (1 - t) is 1 and the lift equals height.
    transform().SetPosition(start + (target - start) * e + Vector3{0, 4 * height * t * (1 - t), 0});
    // With tiltSmoothness 5 the tilt is half done at t = 0.1 and full from t = 0.2 on.
    transform().SetRotation(Nlerp(originalRotation, tilt, Mathf::Min(t * tiltSmoothness, 1)));
    hop += Time::deltaTime;
    co_await NextFrame{};
  }

  // The loop stops before a step at t = 1, so the landing place is set here exactly.
  transform().SetPosition(target);
  const Quaternion tilted = transform().rotation();
  float recovery = 0;
  while (recovery < kRecoverySeconds) {
    transform().SetRotation(Quaternion::Slerp(tilted, originalRotation, recovery / kRecoverySeconds));
    recovery += Time::deltaTime;
    co_await NextFrame{};
  }

  transform().SetRotation(originalRotation);
  if (prefabController) prefabController->UpdateAnimalPosition(&gameObject(), transform().position());
  co_await Seconds{kRestSeconds};
  isHit = false;
}

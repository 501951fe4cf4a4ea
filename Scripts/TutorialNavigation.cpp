/*
 * Start either retires the arrow or remembers its resting place, from which Update aims and bobs
 * it until CompleteTutorial stores the flag.
 */
#include "Scripts/TutorialNavigation.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/storage/Prefs.h"

namespace {
const char* const kShownKey = "TutorialShown";
}

void TutorialNavigation::Start() {
  if (Prefs::GetInt(kShownKey, 0) == 1) {
    isActive = false;
    if (arrow) arrow->SetActive(false);
    return;
  }
  if (arrow) {
    arrow->SetActive(true);
    originalLocalPosition = arrow->transform().localPosition();
  }
}

void TutorialNavigation::Update() {
  if (!isActive || !target || !arrow) return;
  Transform& a = arrow->transform();
  const Vector3 from = a.position(), to = target->transform().position();
  // Radians become degrees, less 90 for the upward drawing: a target straight above gives 0, one
  // to the right -90.
  const float angle = std::atan2(to.y - from.y, to.x - from.x) * 57.29578f - 90;
  a.SetRotation(Quaternion::Euler(0, 0, angle));
  floatTimer += Time::deltaTime * floatSpeed;
  // Offset from the remembered position, not the current one, so the bobbing cannot drift.
  a.SetLocalPosition({originalLocalPosition.x, originalLocalPosition.y + floatHeight * std::sin(floatTimer),
                      originalLocalPosition.z});
}

void TutorialNavigation::CompleteTutorial() {
  if (!isActive) return;
  Prefs::SetInt(kShownKey, 1);
  Prefs::Save();
  isActive = false;
  if (arrow) arrow->SetActive(false);
  gameObject().SetActive(false);
}

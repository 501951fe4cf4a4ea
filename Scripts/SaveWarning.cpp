/*
 * Polls the store every frame and keeps the notice in step with its failing state.
 */
#include "Scripts/SaveWarning.h"

#include "engine/core/Time.h"
#include "engine/storage/Prefs.h"

void SaveWarning::Start() {
  if (notice) notice->SetActive(Prefs::SaveFailing());
}

void SaveWarning::Update() {
  if (Prefs::SaveFailing()) {
    sinceTry += Time::unscaledDeltaTime;
    if (sinceTry >= kRetrySeconds) {
      sinceTry = 0;
      Prefs::Save();
    }
  } else {
    sinceTry = 0;
  }
  // Read again because the retry above may just have succeeded.
  const bool failing = Prefs::SaveFailing();
  if (notice && notice->activeSelf() != failing) notice->SetActive(failing);
}

#pragma once
// While the store cannot save (a full disk, a store that turned read-only), the player is told
// that progress is not being saved, and the store is tried again every few seconds, so saving
// resumes by itself as soon as it can. Nothing flushed before is touched.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

class SaveWarning : public Behaviour {
 public:
  static constexpr float kRetrySeconds = 3;  // of real time

  Ref<SceneObject> notice;  // shown while saves fail

  void Start() override;
  void Update() override;

 private:
  float sinceTry = 0;
};

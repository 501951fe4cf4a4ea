#pragma once
// The splash's loading bar: each time it is enabled the bar fills from 0 to 1 over
// `splashDuration` seconds of game time, one step a frame.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

class Image;

class LoadingScreen : public Behaviour {
 public:
  Ref<Image> fillImage;        // the bar; its fill amount shows the progress
  float splashDuration = 3.5f;  // seconds from empty to full

  void OnEnable() override;

 private:
  Routine SplashRoutine();
};

#include "Scripts/LoadingScreen.h"

#include "engine/core/Time.h"
#include "engine/ui/Image.h"

void LoadingScreen::OnEnable() {
  if (fillImage) fillImage->SetFillAmount(0);
  StartRoutine(SplashRoutine());
}

Routine LoadingScreen::SplashRoutine() {
  float t = 0;
  for (;;) {
    if (!(t < splashDuration)) {  // also a duration of 0 or less (or not a number): full at once
      if (fillImage) fillImage->SetFillAmount(1);
      co_return;
    }
    t += Time::deltaTime;
    if (fillImage) fillImage->SetFillAmount(t / splashDuration);
    co_await NextFrame{};
  }
}

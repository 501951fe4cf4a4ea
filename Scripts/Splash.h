#pragma once
// The first scene's controller: asks once for the player's consent on the game's own panel
// ("Consent_Check" 1 once accepted, flushed at once), then shows the loading panel and switches
// to "MainMenu" 4 seconds later.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

class Ads_Manager;
class SceneObject;

class Splash : public Behaviour {
 public:
  Ref<SceneObject> consentPanel;  // with its accept and privacy buttons
  Ref<SceneObject> loadingPanel;  // carries the loading bar

  // True while a splash's consent panel waits for the player's answer (PlayerConsent).
  static bool ConsentPending();

  void Awake() override;
  void Start() override;
  void Loading();                  // the accept button; also at start once consent was given
  void OnClickPrivacyPolicyBtn();  // the privacy button

 private:
  void Consent_Panel_True();
  void LoadNextScene();
  void LoadingScreen();

  Ref<Ads_Manager> mediation;
};

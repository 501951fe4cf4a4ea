#pragma once
// The player's consent to the ads for this run, from the game's own consent panel (the splash's;
// its acceptance kept as "Consent_Check" 1) and from the ad network's consent form (GDPRS). The
// splash and the form write here what they ask and what the player answered; the ad manager
// reads it, and what the networks are told.
#include <optional>

#include "engine/core/Object.h"

class SceneObject;

class PlayerConsent {
 public:
  static constexpr const char* kPanelKey = "Consent_Check";

  // ---- The game's consent panel ----
  // The splash put its panel up; it waits while the panel is on screen.
  static void PanelShown(SceneObject* panel);
  // The panel was answered (accepted); no longer waits.
  static void PanelAnswered(SceneObject* panel);
  // A consent panel is on screen without an answer: no ad of ours goes over it.
  static bool PanelPending();

  // ---- The consent form ----
  // A consent form is there and will tell the ads an answer (the player's, or none after an
  // error or a wait too long: FormAnswered). The first form of the run is the one waited for.
  static void FormAwaited(Object* form);
  // The form told the ads its answer (FormSaid).
  static void FormAnswered(Object* form, bool consent);
  // The form is there and the ads have not been told an answer yet.
  static bool FormPending();

  // Either of the two waits for the player.
  static bool Unanswered() { return PanelPending() || FormPending(); }

  // ---- What the ad networks are told ----
  // Consent for the run: false until the panel was accepted (now or in an earlier run) or the
  // form obtained consent. The form's answer, once there, has the last word.
  static bool Given();
  // The form's answer as the networks heard it; nullopt before.
  static std::optional<bool> FormAnswer();
  // Takes the panel's kept acceptance as consent, unless the form has answered.
  static void TakeKeptPanelAnswer();
  // The panel gives consent for the run unless the form has answered; true when that changed
  // the answer.
  static bool PanelGaveConsent();
  // The form's answer, a "no" included.
  static void FormSaid(bool consent);

  // Forgets everything: the world was emptied.
  static void Reset();
};

#pragma once
// The ad network's consent form: once per start it asks the consent module whether the
// player's consent is needed here, and shows the form while it is. The ads wait for it
// (PlayerConsent); when the flow ends it tells the ad manager on the same object what the
// player chose, so both networks hear it.
#include <optional>

#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"
#include "services/consent/Consent.h"

class GDPRS : public Behaviour {
 public:
  void Awake() override;
  void Start() override;
  void Update() override {}

  void LoadConsentForm();

  // The flow of this start has ended; from then on consentGiven() is the player's answer.
  bool flowEnded() const { return flowEnded_; }
  bool consentGiven() const { return consentGiven_; }
  // The ads have been told an answer: the flow's, or "no consent" when the consent module kept
  // them waiting too long (the flow still goes on, and its own answer follows).
  bool answered() const { return answered_; }

  static constexpr double kAnswerWaitSeconds = 10;

 private:
  void OnConsentInfoUpdated(std::optional<consent::FormError> error);
  void OnLoadConsentForm(consent::FormRef consentForm, std::optional<consent::FormError> error);
  void OnShowForm(std::optional<consent::FormError> error);
  void EndFlow(bool consentGiven);
  void Tell(bool consentGiven);
  Routine WaitForAnswer();

  consent::FormRef _consentForm;
  int shows_ = 0;  // a form closed without a choice comes back once, not again and again
  bool formUp_ = false;
  bool flowEnded_ = false;
  bool answered_ = false;
  bool consentGiven_ = false;
};

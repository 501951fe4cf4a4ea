/*
 * Runs the consent flow as a chain of callbacks: the information update leads to loading a form,
 * showing it and loading again, until a status or an error ends the chain in EndFlow. A timer
 * started beside the chain can give a provisional "no" first. Both report through Tell, which
 * passes the answer to PlayerConsent and to the Ads_Manager on the same object.
 */
#include "Scripts/Ads/GDPRS.h"

#include "Scripts/Ads/Ads_Manager.h"
#include "Scripts/Ads/PlayerConsent.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace {
constexpr int kMaxShowsPerStart = 2;
}

void GDPRS::Awake() { PlayerConsent::FormAwaited(this); }

void GDPRS::Start() {
  // Debug settings only ever come from a test setting, never by default.
  consent::RequestParameters request;
  request.debugSettings = consent::TestDebugSettings();
  request.tagForUnderAgeOfConsent = false;
  // The callback may come after this component is gone; the Ref then tests false and the result is
  // dropped.
  Ref<GDPRS> self(this);
  consent::ConsentInformation::Update(request, [self](std::optional<consent::FormError> error) {
    if (self) self->OnConsentInfoUpdated(std::move(error));
  });
  StartRoutine(WaitForAnswer());
}

Routine GDPRS::WaitForAnswer() {
  co_await RealSeconds{kAnswerWaitSeconds};
  if (answered_ || formUp_) co_return;  // a player reading the form is not kept waiting for
  Log::Warning("The consent information did not come in time; ads go on without consent");
  // Tell and not EndFlow: flowEnded_ stays false, so the answer the flow reaches later still goes
  // out and replaces this one.
  Tell(false);
}

void GDPRS::OnConsentInfoUpdated(std::optional<consent::FormError> error) {
  if (error) {
    Log::Error(error->Text());
    EndFlow(false);  // without an answer, no consent
    return;
  }
  if (consent::ConsentInformation::IsConsentFormAvailable()) {
    LoadConsentForm();
  } else {
    EndFlow(consent::ConsentInformation::GetConsentStatus() == consent::ConsentStatus::NotRequired);
  }
}

void GDPRS::LoadConsentForm() {
  Ref<GDPRS> self(this);
  consent::ConsentForm::Load([self](consent::FormRef form, std::optional<consent::FormError> error) {
    if (self) self->OnLoadConsentForm(std::move(form), std::move(error));
  });
}

void GDPRS::OnLoadConsentForm(consent::FormRef consentForm, std::optional<consent::FormError> error) {
  if (error) {
    Log::Error(error->Text());
    EndFlow(consent::ConsentInformation::HasConsent());
    return;
  }
  _consentForm = std::move(consentForm);
  const auto status = consent::ConsentInformation::GetConsentStatus();
  // Each closed form is followed by another load, so this test runs again. If the status stays
  // Required, shows_ goes from 0 to 1 to 2, and the third load ends the flow instead of showing
  // the form.
  if (status == consent::ConsentStatus::Required && shows_ < kMaxShowsPerStart) {
    ++shows_;
    formUp_ = true;
    Ref<GDPRS> self(this);
    _consentForm->Show([self](std::optional<consent::FormError> e) {
      if (self) self->OnShowForm(std::move(e));
    });
    return;
  }
  EndFlow(status == consent::ConsentStatus::NotRequired || consent::ConsentInformation::HasConsent());
}

void GDPRS::OnShowForm(std::optional<consent::FormError> error) {
  formUp_ = false;
  if (error) {
    Log::Error(error->Text());
    EndFlow(consent::ConsentInformation::HasConsent());
    return;
  }
  LoadConsentForm();
}

void GDPRS::EndFlow(bool given) {
  // The first end wins; a later one neither logs nor tells.
  if (flowEnded_) return;
  flowEnded_ = true;
  Log::Info("Consent flow ended: consent given " + Fmt::Bool(given));
  Tell(given);
}

void GDPRS::Tell(bool given) {
  answered_ = true;
  consentGiven_ = given;
  PlayerConsent::FormAnswered(this, given);
  if (auto* ads = gameObject().GetComponent<Ads_Manager>()) ads->ConsentFlowEnded(given);
}

/*
 * Keeps one consent state for the run behind static functions: who is being waited for, and the
 * answer in force. The panel can only raise that answer to "yes", and only while the form has not
 * answered; the form overwrites it either way.
 */
#include "Scripts/Ads/PlayerConsent.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/storage/Prefs.h"

namespace {
struct State {
  Ref<SceneObject> panel;  // the panel that waits for an answer
  Ref<Object> form;  // the form waited for; gone with its object
  bool formAnswered = false;
  std::optional<bool> formAnswer;
  bool given = false;
};

State& S() {
  static State s;
  // Evaluated once, at the first call of S(), so Reset is hooked up before any state is written.
  static bool registered = (Engine::OnReset(&PlayerConsent::Reset), true);
  (void)registered;
  return s;
}
}  // namespace

void PlayerConsent::PanelShown(SceneObject* panel) { S().panel = panel; }

void PlayerConsent::PanelAnswered(SceneObject* panel) {
  if (S().panel.get() == panel) S().panel = nullptr;
}

bool PlayerConsent::PanelPending() { return S().panel && S().panel->activeInHierarchy(); }

void PlayerConsent::FormAwaited(Object* form) {
  // A live first form keeps its place; once its object is gone the Ref is empty and another form
  // can register.
  if (S().form) return;
  S().form = form;
  S().formAnswered = false;
}

void PlayerConsent::FormAnswered(Object* form, bool consent) {
  // The awaited form may answer more than once: a "no" after the wait, then a "yes" from the
  // player, leaves given true.
  if (S().form.get() != form) return;
  S().formAnswered = true;
  FormSaid(consent);
}

bool PlayerConsent::FormPending() { return S().form && !S().formAnswered; }

bool PlayerConsent::Given() { return S().given; }

std::optional<bool> PlayerConsent::FormAnswer() { return S().formAnswer; }

void PlayerConsent::TakeKeptPanelAnswer() {
  if (!S().formAnswer) S().given = S().given || Prefs::GetInt(kPanelKey) == 1;
}

bool PlayerConsent::PanelGaveConsent() {
  if (S().given || S().formAnswer) return false;
  S().given = true;
  return true;
}

void PlayerConsent::FormSaid(bool consent) {
  S().formAnswer = consent;
  S().given = consent;
}

void PlayerConsent::Reset() { S() = State{}; }

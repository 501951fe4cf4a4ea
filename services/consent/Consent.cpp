/*
 * Plays the consent module from the plan: Update settles the status and whether a form exists,
 * Load hands out a form, and Show puts it up until the player presses a button. Each of the three
 * asks Next for its outcome; a silent one ends the call with no handler run. The results sit in
 * one State that the getters read, so before an Update has answered the status is Unknown and Load
 * fails for want of a form. The player's button comes back through Answered, which updates the
 * State, writes the choice to disk and passes the dismissal on through the scheduler.
 */
#include "services/consent/Consent.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Files.h"
#include "engine/storage/Json.h"
#include "services/consent/ConsentFormView.h"
#include "services/core/Plan.h"
#include "services/core/Scheduler.h"
#include "services/core/ServiceLog.h"
#include "services/core/Text.h"

namespace consent {
namespace {

constexpr const char* kService = "consent";
// Used for a planned failure that names no code, and for a load that finds no form.
constexpr int kInternalError = 1;
constexpr int kAlreadyShowing = 3;
constexpr int kFormUsed = 4;

struct State {
  ConsentStatus status = ConsentStatus::Unknown;
  bool formAvailable = false;
  // Empty means no known answer, which differs from false, the player's refusal. Filled from disk
  // by a successful Update, or by the form's buttons.
  std::optional<bool> choice;  // kept across starts
  bool showing = false;
  // The handler of the form now up; Answered takes it out and Reset drops it uncalled.
  ErrorCallback dismissed;
};

services::ServiceLog& Record() {
  static services::ServiceLog log("[consent]");
  return log;
}

// Forgets this start whenever the world is emptied.
State& S() {
  static State s;
  static bool registered = (Engine::OnReset(&consent::Reset), true);
  (void)registered;
  return s;
}

std::string ChoicePath() { return DataFolder::Path() + "/consent.json"; }

std::optional<bool> ReadChoice() {
  std::string text;
  // No file, or one that cannot be read, means no choice and no warning. Text that does not parse,
  // or holds another word, gets the warning below.
  if (!Files::Exists(ChoicePath()) || !Files::ReadAll(ChoicePath(), text)) return std::nullopt;
  std::string choice;
  auto j = JsonParse(text, nullptr);
  if (j && JsonGet(*j, "choice", choice) && (choice == "consent" || choice == "no-consent")) return choice == "consent";
  Record().Warning("the kept choice cannot be read; the player is asked again");
  return std::nullopt;
}

void KeepChoice(bool given) {
  Json j = Json::object();
  j["choice"] = given ? "consent" : "no-consent";
  std::string err;
  // A failed write is just logged; the choice in memory stands until an Update reads the file
  // again.
  if (!Files::WriteAtomic(ChoicePath(), JsonDump(j), &err))
    Log::Error("[consent] the choice cannot be kept: " + services::StripControl(err));
}

bool ReadGeography(const std::string& text, DebugGeography& out) {
  // The accepted spellings are exactly those of Name, case included. On no match `out` is left as
  // it was, which Geography relies on for its fallback.
  for (auto g : {DebugGeography::Disabled, DebugGeography::EEA, DebugGeography::NotEEA,
                 DebugGeography::RegulatedUSState, DebugGeography::Other})
    if (text == Name(g)) {
      out = g;
      return true;
    }
  return false;
}

// A geography setting of the plan; a bad one is the fallback, with a warning.
DebugGeography Geography(const char* key, DebugGeography fallback) {
  std::string text = services::Plan::Get().Text(kService, {}, key, Name(fallback));
  DebugGeography g = fallback;
  if (!ReadGeography(text, g)) Record().Warning(std::string("\"") + key + "\" is not a geography: " + text);
  return g;
}

bool HashedId(const std::string& id) {
  // Lower-case a to f is refused. The cast matters because isdigit is undefined for negative char
  // values.
  return id.size() == 32 && std::all_of(id.begin(), id.end(), [](char c) {
           return std::isdigit((unsigned char)c) || (c >= 'A' && c <= 'F');
         });
}

// Other and Disabled count as places where no consent is needed.
bool Required(DebugGeography g) { return g == DebugGeography::EEA || g == DebugGeography::RegulatedUSState; }

// What the plan says a call answers: nullopt for no answer at all, else the delay and the error.
struct Answer {
  double delay = 0;
  std::optional<FormError> error;
  // Load turns this into an error; Update and Show do not look at it, so for them an "empty"
  // outcome counts as success.
  bool empty = false;
};
std::optional<Answer> Next(const char* subject) {
  services::Plan& plan = services::Plan::Get();
  services::Outcome o = plan.Next(kService, {subject});
  using K = services::Outcome::Kind;
  if (o.kind == K::Silent) {
    Record().Call(std::string(subject) + ": no answer (silent)");
    return std::nullopt;
  }
  Answer a;
  // A late outcome carries its own delay; the others, failures included, take the plan's fill
  // delay.
  a.delay = o.kind == K::Late ? o.late : plan.FillDelay(kService, {subject}, o);
  if (o.kind == K::Fail) {
    const int code = o.code.value_or(kInternalError);
    // Code 2 with no message gives the text "error 2"; a message with no code gets code 1.
    a.error = FormError{code, o.message.empty() ? "error " + std::to_string(code) : o.message};
  }
  a.empty = o.kind == K::Empty;
  return a;
}

// The player pressed one of the form's buttons: true (consent), false (no consent), nothing.
void Answered(std::optional<bool> given) {
  State& s = S();
  // An answer with no form up is ignored, so one showing cannot be answered twice.
  if (!s.showing) return;
  s.showing = false;
  ConsentFormView::Hide();
  if (given) {
    s.choice = *given;
    s.status = ConsentStatus::Obtained;
    KeepChoice(*given);
    Record().Call(std::string("form answered: ") + (*given ? "consent given" : "consent not given"));
  } else {
    // Status and choice stay as they were, so a Required status is still Required afterwards.
    Record().Call("form dismissed without a choice");
  }
  auto done = std::move(s.dismissed);
  // A moved-from std::function has an unspecified value, so it is emptied explicitly.
  s.dismissed = nullptr;
  // Scheduled, not called here, so the handler runs outside the button press and finds the state
  // already settled; it may show another form.
  if (done) services::Scheduler::Get().After(0, [done] { done(std::nullopt); });
}

}  // namespace

const char* Name(DebugGeography g) {
  // ReadGeography compares the plan's text with these names, so changing one changes what the plan
  // may say.
  switch (g) {
    case DebugGeography::Disabled: return "Disabled";
    case DebugGeography::EEA: return "EEA";
    case DebugGeography::NotEEA: return "NotEEA";
    case DebugGeography::RegulatedUSState: return "RegulatedUSState";
    case DebugGeography::Other: return "Other";
  }
  return "?";
}

const char* Name(ConsentStatus s) {
  switch (s) {
    case ConsentStatus::Unknown: return "Unknown";
    case ConsentStatus::NotRequired: return "NotRequired";
    case ConsentStatus::Required: return "Required";
    case ConsentStatus::Obtained: return "Obtained";
  }
  return "?";
}

std::string FormError::Text() const {
  return "FormError(code " + std::to_string(code) + "): " + services::StripControl(message);
}

void ConsentInformation::Update(const RequestParameters& p, ErrorCallback done) {
  // Called for its side effect: the first use registers Reset with the engine, even if the plan
  // then stays silent.
  S();
  DebugGeography where = Geography("geography", DebugGeography::NotEEA);
  std::string from = "the device";
  // Debug settings override the plan's geography unless theirs is Disabled, which leaves the
  // plan's in force.
  if (p.debugSettings && p.debugSettings->geography != DebugGeography::Disabled) {
    where = p.debugSettings->geography;
    from = "the debug settings";
  }
  Record().Call(std::string("consent information update asked (geography ") + Name(where) + " from " + from +
                ", under age " + Fmt::Bool(p.tagForUnderAgeOfConsent) + ")");
  auto answer = Next("update");
  if (!answer) return;
  // The geography is fixed when the call is made, but the kept choice and the form setting are
  // read when the answer arrives.
  services::Scheduler::Get().After(answer->delay, [where, done, error = answer->error] {
    State& s = S();
    if (error) {
      // A failed update leaves the status, choice and form flag of an earlier one untouched.
      Record().Call("consent information update failed: " + error->Text());
      if (done) done(error);
      return;
    }
    s.choice = ReadChoice();
    const bool required = Required(where);
    // The test is whether a choice exists, not what it was: EEA with a kept "no-consent" gives
    // Obtained, EEA with none gives Required. NotEEA gives NotRequired whatever was kept.
    s.status = !required ? ConsentStatus::NotRequired : s.choice ? ConsentStatus::Obtained : ConsentStatus::Required;
    s.formAvailable = services::Plan::Get().Flag(kService, {}, "formAvailable", required);
    Record().Call(std::string("consent information updated: status ") + Name(s.status) + ", form available " +
                  Fmt::Bool(s.formAvailable));
    if (done) done(std::nullopt);
  });
}

bool ConsentInformation::IsConsentFormAvailable() { return S().formAvailable; }
ConsentStatus ConsentInformation::GetConsentStatus() { return S().status; }
// False covers both a refusal and no known choice; GetConsentStatus tells them apart where consent
// is required.
bool ConsentInformation::HasConsent() { return S().choice.value_or(false); }

void ConsentForm::Load(std::function<void(FormRef, std::optional<FormError>)> done) {
  Record().Call("consent form load asked");
  auto answer = Next("load");
  if (!answer) return;
  services::Scheduler::Get().After(answer->delay, [done, a = *answer] {
    std::optional<FormError> e = a.error;
    // The flag is read when the answer is due, so an Update that finishes in the meantime counts.
    // A planned error takes precedence over this one.
    if (!e && (a.empty || !S().formAvailable)) e = FormError{kInternalError, "no consent form is available"};
    if (e) {
      Record().Call("consent form load failed: " + e->Text());
      if (done) done(nullptr, e);
      return;
    }
    Record().Call("consent form loaded");
    if (done) done(std::make_shared<ConsentForm>(), std::nullopt);
  });
}

void ConsentForm::Show(ErrorCallback dismissed) {
  State& s = S();
  Record().Call("consent form show asked");
  auto answer = Next("show");
  if (!answer) return;
  std::optional<FormError> e = answer->error;
  // The plan's error comes first, then a form already up, then a used form. None of these failures
  // marks the form used, so a fresh one can be tried again.
  if (!e && s.showing) e = FormError{kAlreadyShowing, "a consent form is already showing"};
  if (!e && used_) e = FormError{kFormUsed, "this consent form was shown already; load another"};
  if (e) {
    Record().Call("consent form show failed: " + e->Text());
    services::Scheduler::Get().After(0, [dismissed, e] {
      if (dismissed) dismissed(e);
    });
    return;
  }
  used_ = true;
  s.showing = true;
  s.dismissed = std::move(dismissed);
  // The handler works on the shared State, not on this object, so the form may be released while
  // it is on screen.
  ConsentFormView::Show([](std::optional<bool> given) { Answered(given); });
  Record().Call("consent form shown");
}

std::optional<DebugSettings> TestDebugSettings() {
  services::Plan& plan = services::Plan::Get();
  const auto* ids = plan.Setting(kService, {}, "testDeviceHashedIds");
  // With neither setting there are no debug settings at all, and Update goes by the plan's
  // "geography".
  if (!plan.Setting(kService, {}, "debugGeography") && !ids) return std::nullopt;
  DebugSettings d;
  // If just the ids are set this is Disabled, so the ids alone do not change the geography.
  d.geography = Geography("debugGeography", DebugGeography::Disabled);
  if (ids && ids->is_array()) {
    for (const auto& id : *ids) {
      // Bad ids are dropped one by one; the good ones in the same list are kept.
      if (id.is_string() && HashedId(id.get<std::string>())) {
        d.testDeviceHashedIds.push_back(id.get<std::string>());
      } else {
        Record().Warning("a test device id is 32 upper-case hexadecimal characters; left out: " + id.dump());
      }
    }
  } else if (ids) {
    Record().Warning("\"testDeviceHashedIds\" is a list of ids; left out");
  }
  return d;
}

const std::vector<std::string>& Calls() { return Record().calls(); }

void Reset() {
  State& s = S();
  // A waiting dismissed handler is dropped here without being called.
  s = State{};
  Record().Clear();
  ConsentFormView::Hide();
}

}  // namespace consent

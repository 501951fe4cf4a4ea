#include "services/consent/Consent.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Files.h"
#include "services/consent/ConsentFormView.h"

namespace consent {
namespace {

constexpr int kInternalError = 1;
constexpr int kAlreadyShowing = 3;
constexpr int kFormUsed = 4;

// The module's answers wait here for their frame.
class Deliveries : public EngineSystem {
 public:
  void Add(double delay, std::function<void()> fn) {
    Engine::Get().AddSystem(this);
    pending_.push_back({Time::realtimeSinceStartup + std::max(0.0, delay), std::move(fn)});
  }
  void PlatformEvents() override {
    // By index and in order: an answer may schedule the next one.
    for (size_t i = 0; i < pending_.size();) {
      if (pending_[i].at > Time::realtimeSinceStartup + 1e-9) {
        ++i;
        continue;
      }
      auto fn = std::move(pending_[i].fn);
      pending_.erase(pending_.begin() + long(i));
      fn();
    }
  }
  void Reset() override;
  void Clear() { pending_.clear(); }

 private:
  struct Pending {
    double at;
    std::function<void()> fn;
  };
  std::vector<Pending> pending_;
};

struct State {
  Plan plan;
  ConsentStatus status = ConsentStatus::Unknown;
  bool formAvailable = false;
  std::optional<bool> choice;  // kept across starts
  bool showing = false;
  ErrorCallback dismissed;
  std::vector<std::string> calls;
};

State& S() {
  static State s;
  return s;
}
Deliveries& Later() {
  static Deliveries d;
  return d;
}

// A new start: nothing asked yet, no handler kept. The plan stays for the run.
void ForgetThisStart() {
  State& s = S();
  s.status = ConsentStatus::Unknown;
  s.formAvailable = false;
  s.choice.reset();
  s.showing = false;
  s.dismissed = nullptr;
  s.calls.clear();
  Later().Clear();
  ConsentFormView::Hide();
}
void Deliveries::Reset() { ForgetThisStart(); }

void Record(const std::string& call, const std::string& line) {
  S().calls.push_back(call);
  Log::Info("[consent] " + line);
}

// Outside text in a log line: no control characters.
std::string Clean(const std::string& text) {
  std::string out;
  for (unsigned char c : text) out += std::iscntrl(c) ? ' ' : char(c);
  return out;
}

std::string ChoicePath() { return DataFolder::Path() + "/consent.json"; }

std::optional<bool> ReadChoice() {
  std::string text;
  if (!Files::Exists(ChoicePath()) || !Files::ReadAll(ChoicePath(), text)) return std::nullopt;
  std::string err, choice;
  auto j = JsonParse(text, &err);
  if (j && JsonGet(*j, "choice", choice) && (choice == "consent" || choice == "no-consent")) return choice == "consent";
  Log::Warning("[consent] the kept choice cannot be read; the player is asked again");
  return std::nullopt;
}

void KeepChoice(bool given) {
  Json j = Json::object();
  j["choice"] = given ? "consent" : "no-consent";
  std::string err;
  if (!Files::WriteAtomic(ChoicePath(), JsonDump(j), &err))
    Log::Error("[consent] the choice cannot be kept: " + Clean(err));
}

bool Required(DebugGeography g) { return g == DebugGeography::EEA || g == DebugGeography::RegulatedUSState; }

// The player pressed one of the form's buttons.
void Answer(std::optional<bool> given) {
  State& s = S();
  if (!s.showing) return;
  s.showing = false;
  ConsentFormView::Hide();
  if (given) {
    s.choice = *given;
    s.status = ConsentStatus::Obtained;
    KeepChoice(*given);
    Record(*given ? "choice consent" : "choice no-consent",
           std::string("form answered: ") + (*given ? "consent given" : "consent not given"));
  } else {
    Record("dismissed", "form dismissed without a choice");
  }
  auto done = std::move(s.dismissed);
  s.dismissed = nullptr;
  if (done) Later().Add(0, [done] { done(std::nullopt); });
}

std::optional<FormError> ReadError(const Json& j, const char* key, std::string* err) {
  const Json* v = j.contains(key) ? &j[key] : nullptr;
  if (!v) return std::nullopt;
  if (v->is_number_integer()) {
    int code = v->get<int>();
    return FormError{code, "error " + std::to_string(code)};
  }
  if (v->is_string()) return FormError{kInternalError, v->get<std::string>()};
  if (err) *err = std::string("consent: \"") + key + "\" is an error code or a message";
  return std::nullopt;
}

bool ReadGeography(const std::string& text, DebugGeography& out) {
  for (auto g : {DebugGeography::Disabled, DebugGeography::EEA, DebugGeography::NotEEA,
                 DebugGeography::RegulatedUSState, DebugGeography::Other})
    if (text == Name(g)) {
      out = g;
      return true;
    }
  return false;
}

bool HashedId(const std::string& id) {
  return id.size() == 32 &&
         std::all_of(id.begin(), id.end(), [](char c) { return std::isdigit((unsigned char)c) || (c >= 'A' && c <= 'F'); });
}

}  // namespace

const char* Name(DebugGeography g) {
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

std::string FormError::Text() const { return "FormError(code " + std::to_string(code) + "): " + Clean(message); }

void ConsentInformation::Update(const RequestParameters& p, ErrorCallback done) {
  State& s = S();
  DebugGeography where = s.plan.geography;
  std::string from = "the device";
  if (p.debugSettings && p.debugSettings->geography != DebugGeography::Disabled) {
    where = p.debugSettings->geography;
    from = "the debug settings";
  }
  Record("update", std::string("consent information update asked (geography ") + Name(where) + " from " + from +
                       ", under age " + Fmt::Bool(p.tagForUnderAgeOfConsent) + ")");
  Later().Add(s.plan.delay, [where, done] {
    State& s = S();
    if (auto e = s.plan.updateError) {
      Record("update failed", "consent information update failed: " + e->Text());
      if (done) done(e);
      return;
    }
    s.choice = ReadChoice();
    bool required = Required(where);
    s.status = !required ? ConsentStatus::NotRequired : s.choice ? ConsentStatus::Obtained : ConsentStatus::Required;
    s.formAvailable = s.plan.formAvailable.value_or(required);
    Record("updated", std::string("consent information updated: status ") + Name(s.status) + ", form available " +
                          Fmt::Bool(s.formAvailable));
    if (done) done(std::nullopt);
  });
}

bool ConsentInformation::IsConsentFormAvailable() { return S().formAvailable; }
ConsentStatus ConsentInformation::GetConsentStatus() { return S().status; }
bool ConsentInformation::HasConsent() { return S().choice.value_or(false); }

void ConsentForm::Load(std::function<void(FormRef, std::optional<FormError>)> done) {
  Record("load", "consent form load asked");
  Later().Add(S().plan.delay, [done] {
    State& s = S();
    std::optional<FormError> e = s.plan.loadError;
    if (!e && !s.formAvailable) e = FormError{kInternalError, "no consent form is available"};
    if (e) {
      Record("load failed", "consent form load failed: " + e->Text());
      if (done) done(nullptr, e);
      return;
    }
    Record("loaded", "consent form loaded");
    if (done) done(std::make_shared<ConsentForm>(), std::nullopt);
  });
}

void ConsentForm::Show(ErrorCallback dismissed) {
  State& s = S();
  Record("show", "consent form show asked");
  std::optional<FormError> e = s.plan.showError;
  if (!e && s.showing) e = FormError{kAlreadyShowing, "a consent form is already showing"};
  if (!e && used_) e = FormError{kFormUsed, "this consent form was shown already; load another"};
  if (e) {
    Record("show failed", "consent form show failed: " + e->Text());
    Later().Add(0, [dismissed, e] {
      if (dismissed) dismissed(e);
    });
    return;
  }
  used_ = true;
  s.showing = true;
  s.dismissed = std::move(dismissed);
  ConsentFormView::Show([](std::optional<bool> given) { Answer(given); });
  Record("shown", "consent form shown");
}

bool ReadPlan(const Json& j, Plan& out, std::string* err) {
  auto fail = [&](const std::string& what) {
    if (err) *err = "consent: " + what;
    return false;
  };
  if (!j.is_object()) return fail("the plan is an object");
  Plan p = out;
  std::string text;
  if (j.contains("geography")) {
    if (!JsonGet(j, "geography", text) || !ReadGeography(text, p.geography))
      return fail("\"geography\" is one of Disabled, EEA, NotEEA, RegulatedUSState, Other");
  }
  if (j.contains("debugGeography") || j.contains("testDeviceHashedIds")) {
    DebugSettings d;
    if (j.contains("debugGeography") && (!JsonGet(j, "debugGeography", text) || !ReadGeography(text, d.geography)))
      return fail("\"debugGeography\" is one of Disabled, EEA, NotEEA, RegulatedUSState, Other");
    if (j.contains("testDeviceHashedIds")) {
      const Json* ids = JsonGetArray(j, "testDeviceHashedIds");
      if (!ids) return fail("\"testDeviceHashedIds\" is a list");
      for (const auto& id : *ids) {
        if (!id.is_string() || !HashedId(id.get<std::string>()))
          return fail("a test device id is 32 upper-case hexadecimal characters");
        d.testDeviceHashedIds.push_back(id.get<std::string>());
      }
    }
    p.debugSettings = d;
  }
  if (j.contains("delay")) {
    float d = 0;
    if (!JsonGet(j, "delay", d) || !(d >= 0 && d <= 3600)) return fail("\"delay\" is 0 to 3600 seconds");
    p.delay = d;
  }
  if (j.contains("formAvailable")) {
    bool b = false;
    if (!JsonGet(j, "formAvailable", b)) return fail("\"formAvailable\" is true or false");
    p.formAvailable = b;
  }
  std::string e;
  p.updateError = ReadError(j, "updateError", &e);
  p.loadError = ReadError(j, "loadError", &e);
  p.showError = ReadError(j, "showError", &e);
  if (!e.empty()) {
    if (err) *err = e;
    return false;
  }
  out = std::move(p);
  return true;
}

void Configure(Plan plan) { S().plan = std::move(plan); }
const Plan& CurrentPlan() { return S().plan; }
std::optional<DebugSettings> TestDebugSettings() { return S().plan.debugSettings; }
const std::vector<std::string>& Calls() { return S().calls; }

void Reset() {
  ForgetThisStart();
  S().plan = Plan{};
}

}  // namespace consent

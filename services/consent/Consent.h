#pragma once
// The second ad network's consent module: it finds out whether the player's consent is needed
// where the device is, loads and shows the consent form, and keeps the player's choice in the
// data folder. Answers come at the start of a later frame, never inside the call that asked.
// The --services plan's "consent" section scripts it: "geography" (where the device is:
// "EEA", "NotEEA" (the default), "RegulatedUSState", "Other"), "formAvailable" (default: where
// consent is needed), the test settings "debugGeography" and "testDeviceHashedIds", and the
// outcomes of the subjects "update", "load" and "show" ("fill", "fail 2", "fail \"message\"",
// "silent", "late S"; an "empty" load finds no form).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>


namespace consent {

enum class DebugGeography { Disabled = 0, EEA = 1, NotEEA = 2, RegulatedUSState = 3, Other = 4 };
enum class ConsentStatus { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };
const char* Name(DebugGeography g);
const char* Name(ConsentStatus s);

struct FormError {
  int code = 0;
  std::string message;
  std::string Text() const;  // "FormError(code 2): message"
};
using ErrorCallback = std::function<void(std::optional<FormError>)>;

struct DebugSettings {
  DebugGeography geography = DebugGeography::Disabled;
  std::vector<std::string> testDeviceHashedIds;
};

struct RequestParameters {
  std::optional<DebugSettings> debugSettings;
  bool tagForUnderAgeOfConsent = false;
};

class ConsentForm;
using FormRef = std::shared_ptr<ConsentForm>;

// One loaded form; it can be shown once (load another to show it again).
class ConsentForm {
 public:
  static void Load(std::function<void(FormRef, std::optional<FormError>)> done);
  // Shows the form; `dismissed` comes once the player has closed it (with or without a choice).
  void Show(ErrorCallback dismissed);
  bool used() const { return used_; }

 private:
  bool used_ = false;
};

struct ConsentInformation {
  static void Update(const RequestParameters& parameters, ErrorCallback done);
  static bool IsConsentFormAvailable();
  static ConsentStatus GetConsentStatus();
  // The player chose "Consent" on the form (kept across starts).
  static bool HasConsent();
};

// The plan's debug settings for the request: a test setting ("debugGeography",
// "testDeviceHashedIds" in the plan's "consent" section), never set by default.
std::optional<DebugSettings> TestDebugSettings();

// Everything the module was asked and answered, as logged without the prefix.
const std::vector<std::string>& Calls();
// Forgets the state of this start and its handlers (also when the world is emptied); the kept
// choice stays on disk.
void Reset();

}  // namespace consent

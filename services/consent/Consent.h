#pragma once
// The second ad network's consent module: it finds out whether the player's consent is needed
// where the device is, loads and shows the consent form, and keeps the player's choice in the
// data folder. Answers come at the start of a later frame, never inside the call that asked.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/storage/Json.h"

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

// What a test asks of the module (the "consent" part of the --services plan).
struct Plan {
  DebugGeography geography = DebugGeography::NotEEA;  // where the device is
  // A test setting the game passes on as its request's debug settings; never set by default.
  std::optional<DebugSettings> debugSettings;
  double delay = 0.5;  // seconds of real time before each answer
  std::optional<bool> formAvailable;  // default: available where consent is needed
  std::optional<FormError> updateError, loadError, showError;
};
// Reads the plan's "consent" object; false and a message on a bad value (the plan stays).
bool ReadPlan(const Json& j, Plan& out, std::string* err);
void Configure(Plan plan);
const Plan& CurrentPlan();
// The plan's debug settings for the request (a test setting), if any.
std::optional<DebugSettings> TestDebugSettings();

// Everything the module was asked and answered ("update", "load", "show", "choice consent"...).
const std::vector<std::string>& Calls();
// Forgets the plan, the state of this start and its handlers; the kept choice stays on disk.
void Reset();

}  // namespace consent

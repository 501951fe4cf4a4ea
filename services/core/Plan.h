#pragma once
// The --services plan: a JSON object read at start that scripts the stand-ins.
//
//   { "mediation": {
//       "revenue": 0.002, "network": "TestNetwork",          <- settings of the whole service
//       "interstitial": { "queue": ["fail 204", "fail -1000", "fill 0.5"], "default": "fill" },
//       "rewarded": { "rewardTime": 2, "autoClose": 6 },     <- a format (or an ad unit's id)
//       "init": { "queue": ["late 3"] } },                   <- an operation
//     "online": { "init": { "queue": ["fail \"no services\""] } },
//     "remote-config": { "delay": 2 },
//     "admob": { ... }, "consent": { ... } }
//
// A service's section holds its settings and one entry per subject (an ad unit id, a format or
// an operation). A subject's outcomes are used in order from its "queue", then its "default"
// (else the service's "default", else "fill"). Outcomes: "fill" or "fill S" (answers after S
// seconds, 1 unless set by "delay"), "fail CODE" or "fail \"message\"", "empty", "silent" (never
// answers), "late S" (answers with a fill after S seconds, even when the asker is gone).
// Settings are looked up on the subject first, then on the service. The plan is a test tool, so
// a mistake in it is refused with what was expected: a service, subject or setting that no
// stand-in knows, a subject that is not an object, a setting of the wrong type or range.
//   mediation: subjects init, interstitial, rewarded, appopen, banner, mrec and ad units;
//              settings delay, revenue (a number, or a text such as "nan"), network, rewardTime
//              (above 0), autoClose and refresh (0: never)
//   admob:     subjects init, interstitial, appopen, banner and ad units; settings delay,
//              adapters (on the service or "init"), revenue, currency, autoClose
//   consent:   subjects update, load, show; settings delay, and on the service geography,
//              formAvailable, debugGeography, testDeviceHashedIds
//   online:    subject init; remote-config: subject fetch; both take delay
// Times are seconds, 0 or more. An ad unit is any other subject holding an object, or, once the
// game has named its ad units (SetAdUnits), one of those.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace services {

struct Outcome {
  enum class Kind { Fill, Fail, Empty, Silent, Late };
  Kind kind = Kind::Fill;
  double delay = -1;         // Fill: seconds before the answer (< 0: the plan's "delay", else 1)
  std::optional<int> code;   // Fail: an error code
  std::string message;       // Fail: an error message
  double late = 0;           // Late: seconds before the answer
  std::string text;          // as written, for the log
};

// "fill", "fail 204", "fail \"no ads\"", "empty", "silent", "late 4": nullopt when malformed.
std::optional<Outcome> ParseOutcome(const std::string& text, std::string* error = nullptr);

class Plan {
 public:
  static Plan& Get();

  // Replaces the plan; on an error the plan stays as it was and `error` says why.
  bool LoadFile(const std::string& path, std::string* error);
  bool LoadText(const std::string& text, std::string* error);
  // The ad units the game asks the service for: from then on a subject of its plan (and a
  // target of the scenario command) that is not one of its formats or operations must be one of
  // them, so that a misspelt subject is refused rather than taken for an ad unit. Empty: any id.
  void SetAdUnits(const std::string& service, std::vector<std::string> units);
  void Clear();  // no plan: every stand-in fills after 1 s
  const nlohmann::json& data() const { return data_; }

  // The next outcome for the first of `subjects` the service's section names (a queue entry is
  // used up), else the service's default, else a fill.
  Outcome Next(const std::string& service, const std::vector<std::string>& subjects);
  // Seconds a fill waits for these subjects: the outcome's own delay, else "delay", else 1.
  double FillDelay(const std::string& service, const std::vector<std::string>& subjects, const Outcome& o) const;

  // A setting of the first subject that has it, else of the service; nullptr when none has it.
  const nlohmann::json* Setting(const std::string& service, const std::vector<std::string>& subjects,
                                const std::string& key) const;
  double Number(const std::string& service, const std::vector<std::string>& subjects, const std::string& key,
                double fallback) const;
  std::string Text(const std::string& service, const std::vector<std::string>& subjects, const std::string& key,
                   const std::string& fallback) const;
  bool Flag(const std::string& service, const std::vector<std::string>& subjects, const std::string& key,
            bool fallback) const;

  // The `service TARGET ACTION [ARGS]` scenario command. TARGET is "service" or
  // "service/subject". Actions: "queue OUTCOME..." appends outcomes, "default OUTCOME", "clear"
  // empties the queue, "set KEY VALUE" (VALUE read as JSON when it is JSON, else as text).
  // Other actions go to the handler the service registered. The target and a setting are
  // checked as a plan's file is. Returns "" or what is wrong.
  std::string Command(const std::string& target, const std::string& action, const std::vector<std::string>& args);
  using ActionHandler = std::string (*)(const std::string& subject, const std::string& action,
                                        const std::vector<std::string>& args);
  void RegisterActions(const std::string& service, ActionHandler handler);

 private:
  nlohmann::json* Subject(const std::string& service, const std::string& subject, bool create);
  const std::vector<std::string>& UnitsOf(const std::string& service) const;
  nlohmann::json data_ = nlohmann::json::object();
  std::map<std::string, std::vector<std::string>> units_;
  std::vector<std::pair<std::string, ActionHandler>> handlers_;
};

}  // namespace services

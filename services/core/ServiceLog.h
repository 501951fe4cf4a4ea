#pragma once
// What a stand-in was asked and what it answered: one log line for each, with the service's
// prefix ("[mediation] load interstitial unit-1"), kept in order in calls() for tests (the
// latest few thousand).
#include <string>
#include <string_view>
#include <vector>

namespace services {

class ServiceLog {
 public:
  explicit ServiceLog(std::string prefix) : prefix_(std::move(prefix)) {}
  // Logs "[prefix] text" at info level (the text stripped of control characters) and records it.
  void Call(std::string_view text);
  void Warning(std::string_view text);  // the same at warning level
  const std::vector<std::string>& calls() const { return calls_; }
  void Clear() { calls_.clear(); }
  const std::string& prefix() const { return prefix_; }

 private:
  std::string prefix_;
  std::vector<std::string> calls_;
};

}  // namespace services

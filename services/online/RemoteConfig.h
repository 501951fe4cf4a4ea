#pragma once
// Stand-in for the remote-configuration service. The game registers on FetchCompleted, asks
// for one fetch, then reads typed values by key, each with a fall-back.
//
// The document comes from the source set by --remote-config: a JSON object in a file, or at an
// http:// or https:// address (fetched off the main thread: 5 s at most, 64 KiB at most).
// The last good document is kept in the data folder ("remote-config.json"). Offline, or when
// the fetch fails, the cache serves (origin Cached); without a usable cache the configuration
// is empty and every read gives its fall-back (origin Default). A cache that is not a JSON
// object is moved aside ("remote-config.json.corrupt-N") and never trusted.
//
// Plan section "remote-config", subject "fetch": "fill" (the answer waits "delay" seconds more,
// 1 unless set), "late S" (S seconds more), "silent" (never answers), "fail \"message\"" (the
// fetch fails so; the cache serves).
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/storage/Json.h"
#include "services/core/Event.h"
#include "services/core/ServiceLog.h"

namespace online {

// Where the values of a completed fetch came from.
enum class ConfigOrigin { Default = 0, Cached = 1, Remote = 2 };
enum class ConfigRequestStatus { None = 0, Failed = 1, Success = 2, Pending = 3 };

struct ConfigResponse {
  ConfigOrigin requestOrigin = ConfigOrigin::Default;
  ConfigRequestStatus status = ConfigRequestStatus::None;
};

// The values of the last completed fetch. A key that is missing gives the fall-back; a value
// of another type, or a number outside the float range, gives the fall-back with a warning.
class RuntimeConfig {
 public:
  bool GetBool(const std::string& key, bool fallback) const;
  float GetFloat(const std::string& key, float fallback) const;
  std::string GetString(const std::string& key, const std::string& fallback) const;
  bool HasKey(const std::string& key) const;
  const Json& document() const { return doc_; }

 private:
  friend class RemoteConfigService;
  const Json* Find(const std::string& key) const;
  void Mistyped(const std::string& key, const char* wanted, const std::string& fallback) const;
  Json doc_ = Json::object();
};

class RemoteConfigService {
 public:
  static constexpr std::size_t kMaxBytes = 64 * 1024;
  static constexpr long kTimeoutMs = 5000;

  static RemoteConfigService& Instance();

  services::Event<const ConfigResponse&> FetchCompleted;

  // Asks for the configuration; the attribute records are accepted and not sent. A fetch
  // asked for while one is under way joins it.
  template <class UserAttributes, class AppAttributes>
  void FetchConfigs(const UserAttributes&, const AppAttributes&) {
    Fetch();
  }
  const RuntimeConfig& appConfig() const { return config_; }

  // --remote-config: a file path, or an http(s) address; empty: none.
  void SetSource(std::string source) { source_ = std::move(source); }
  const std::string& source() const { return source_; }
  static std::string CachePath();

  const std::vector<std::string>& calls() const { return log_.calls(); }
  // Forgets the handlers, the values and any fetch under way (waits for its thread to give up).
  // The source stays.
  void Reset();

 private:
  friend class RuntimeConfig;
  RemoteConfigService() = default;
  struct Loaded {
    bool ok = false;
    std::string body;
    std::string error;
  };
  void Fetch();
  void Fetched(const Loaded& loaded);
  void Complete(ConfigOrigin origin, ConfigRequestStatus status, Json doc, const std::string& failure);
  std::optional<Json> ReadCache();
  void WriteCache(const std::string& body);

  std::string source_;
  RuntimeConfig config_;
  services::ServiceLog log_{"[remote-config]"};
  bool busy_ = false;
  double delay_ = 0;  // seconds the plan holds the answer back
  unsigned generation_ = 0;  // a result of an earlier run (before Reset) is dropped
  std::thread worker_;
  std::shared_ptr<std::atomic<bool>> cancel_;
};

}  // namespace online

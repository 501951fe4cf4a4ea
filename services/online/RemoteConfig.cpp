/*
 * Gets a JSON document from a file or web address, falls back to the cached copy or to an empty
 * one, and serves typed reads from it. Fetch picks the outcome and may start a worker thread,
 * which posts what it loaded back to the main thread. Fetched then checks the text and chooses the
 * origin, and Complete installs the values after the plan's delay and tells the handlers.
 * Throughout, busy_ allows one fetch at a time, and generation_ marks results that Reset has made
 * stale.
 */
#include "services/online/RemoteConfig.h"

#include <cmath>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/device/Application.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Files.h"
#include "services/core/Plan.h"
#include "services/core/Scheduler.h"
#include "services/online/HttpGet.h"
#include "services/online/OnlineServices.h"

namespace online {
namespace {

constexpr const char* kService = "remote-config";
constexpr const char* kCacheName = "remote-config.json";

// The document a source or the cache holds: a JSON object, or nullopt with the reason. The
// keys are plain values, so a document nested deeply is refused.
std::optional<Json> ReadDocument(const std::string& text, std::string* why) {
  constexpr int kMaxDepth = 32;
  // Checked again on the text itself, as a file can grow between the size check and the read.
  if (text.size() > RemoteConfigService::kMaxBytes) {
    *why = "longer than 64 KiB";
    return std::nullopt;
  }
  auto doc = JsonParse(text, why, kMaxDepth);
  // Valid JSON such as [1, 2] is refused here, since the typed reads look values up by key.
  if (doc && !doc->is_object()) {
    *why = "not a JSON object";
    return std::nullopt;
  }
  return doc;
}

// Reads a file source whole (a regular file only), refusing one longer than the limit before
// reading it.
bool ReadBounded(const std::string& path, std::string& out, std::string* why) {
  auto size = Files::FileSize(path);
  // An unknown size is no refusal yet: ReadAll then makes the attempt and gives the reason if it
  // fails.
  if (size && *size > RemoteConfigService::kMaxBytes) {
    *why = "longer than 64 KiB";
    return false;
  }
  return Files::ReadAll(path, out, why);
}

const char* OriginName(ConfigOrigin o) {
  switch (o) {
    case ConfigOrigin::Remote: return "remote";
    case ConfigOrigin::Cached: return "cached";
    case ConfigOrigin::Default: return "default";
  }
  return "?";
}

}  // namespace

// ---- typed reads ----

const Json* RuntimeConfig::Find(const std::string& key) const {
  auto it = doc_.find(key);
  return it == doc_.end() ? nullptr : &*it;
}

bool RuntimeConfig::HasKey(const std::string& key) const { return Find(key) != nullptr; }

// The key must be present, as the value is used without a null check; the getters call this only
// after their own Find succeeded.
void RuntimeConfig::Mistyped(const std::string& key, const char* wanted, const std::string& fallback) const {
  const Json* v = Find(key);
  RemoteConfigService::Instance().log_.Warning("\"" + key + "\" is " + (v->is_number() ? "a number" : std::string("a ") + v->type_name()) +
                                               ", not " + wanted + "; using " + fallback);
}

bool RuntimeConfig::GetBool(const std::string& key, bool fallback) const {
  const Json* v = Find(key);
  if (!v) return fallback;
  bool out;
  if (JsonTo(*v, out)) return out;
  Mistyped(key, "true or false", Fmt::Bool(fallback));
  return fallback;
}

float RuntimeConfig::GetFloat(const std::string& key, float fallback) const {
  const Json* v = Find(key);
  if (!v) return fallback;
  float out;
  // The finite test turns away a number like 1e39, beyond the largest float (about 3.4e38), so the
  // game never receives infinity.
  if (JsonTo(*v, out) && std::isfinite(out)) return out;
  Mistyped(key, "a number within the float range", Fmt::Float(fallback));
  return fallback;
}

std::string RuntimeConfig::GetString(const std::string& key, const std::string& fallback) const {
  const Json* v = Find(key);
  if (!v) return fallback;
  std::string out;
  if (JsonTo(*v, out)) return out;
  Mistyped(key, "a text", "\"" + fallback + "\"");
  return fallback;
}

// ---- the service ----

RemoteConfigService& RemoteConfigService::Instance() {
  // Never destroyed: a fetch thread may still be winding down while the program exits.
  static RemoteConfigService* s = [] {
    Engine::OnReset([] { Instance().Reset(); });
    return new RemoteConfigService;
  }();
  return *s;
}

std::string RemoteConfigService::CachePath() { return DataFolder::Path() + "/" + kCacheName; }

void RemoteConfigService::Fetch() {
  log_.Call(source_.empty() ? "fetch requested; no source set" : "fetch requested from " + WithoutCredentials(source_));
  if (busy_) {
    log_.Call("a fetch is under way; this request joins it");
    return;
  }
  const services::Outcome o = services::Plan::Get().Next(kService, {"fetch"});
  // Returns before busy_ is set, so the next request asks the plan again instead of joining a
  // fetch that never ends.
  if (o.kind == services::Outcome::Kind::Silent) {
    log_.Call("no answer (plan: silent)");
    return;
  }
  // From here each path must reach Complete or Reset, the two places that clear busy_; otherwise
  // later requests would join forever.
  busy_ = true;
  delay_ = AnswerDelay(kService, "fetch", o);
  if (Application::internetReachability() == NetworkReachability::NotReachable) return Fetched({false, "", "offline"});
  if (source_.empty()) return Fetched({false, "", "no source set"});
  if (o.kind == services::Outcome::Kind::Fail)
    return Fetched({false, "", !o.message.empty() ? o.message : "error " + std::to_string(o.code.value_or(-1))});

  // Off the main thread; the result is handed back to it. Headless runs wait for it before the
  // next frame, so it lands in the same frame every run.
  if (worker_.joinable()) worker_.join();  // the last one has finished: busy_ was cleared
  cancel_ = std::make_shared<std::atomic<bool>>(false);
  MainThread::BeginWork();
  // Source, flag and generation are copied in, so the thread reads no member that the main thread
  // may change.
  auto work = [source = source_, cancel = cancel_, generation = generation_] {
    Loaded l;
    if (LooksLikeUrl(source)) {
      HttpAnswer a = HttpGet(source, HttpLimits{kTimeoutMs, kMaxBytes}, cancel.get());
      l = {a.ok, std::move(a.body), std::move(a.error)};
    } else {
      // A file read does not look at the cancel flag, so Reset waits until it ends.
      l.ok = ReadBounded(source, l.body, &l.error);
    }
    // Posted before EndWork, so whoever waits for the work to end finds the result already queued.
    MainThread::Post([l = std::move(l), generation] {
      auto& s = Instance();
      if (s.generation_ == generation) s.Fetched(l);
    });
    MainThread::EndWork();
  };
  try {
    worker_ = std::thread(std::move(work));
  } catch (const std::system_error& e) {
    // No thread runs to balance BeginWork, so it is done here.
    MainThread::EndWork();
    Fetched({false, "", std::string("cannot start fetching: ") + e.what()});
  }
}

void RemoteConfigService::Fetched(const Loaded& loaded) {
  std::string why = loaded.error;
  if (loaded.ok) {
    // A body that arrived whole can still fail here; why then holds the reason and the cache is
    // tried, as for a failed transfer.
    if (auto doc = ReadDocument(loaded.body, &why)) {
      log_.Call("fetched " + std::to_string(loaded.body.size()) + " bytes from " + WithoutCredentials(source_));
      // Written only after the document was accepted, so a bad answer cannot replace the last good
      // copy.
      WriteCache(loaded.body);
      return Complete(ConfigOrigin::Remote, ConfigRequestStatus::Success, std::move(*doc), "");
    }
  }
  // These two texts must match the ones Fetch passes. They are expected states, so they stay
  // unchanged and raise no warning; others become "fetch from ... failed: HTTP status 404" and the
  // like.
  const std::string failure = why == "offline" || why == "no source set" ? why : "fetch from " + WithoutCredentials(source_) + " failed: " + why;
  if (failure != why) log_.Warning(failure);
  if (auto cached = ReadCache())
    return Complete(ConfigOrigin::Cached, ConfigRequestStatus::Failed, std::move(*cached), failure);
  Complete(ConfigOrigin::Default, ConfigRequestStatus::Failed, Json::object(), failure);
}

void RemoteConfigService::Complete(ConfigOrigin origin, ConfigRequestStatus status, Json doc, const std::string& failure) {
  const unsigned generation = generation_;
  std::string where = origin == ConfigOrigin::Remote   ? "values from " + WithoutCredentials(source_)
                      : origin == ConfigOrigin::Cached ? "values from the cache " + CachePath()
                                                       : "no usable cache: default values";
  if (!failure.empty()) where += " (" + failure + ")";
  services::Scheduler::Get().After(delay_, [this, generation, origin, status, doc = std::move(doc), where] {
    // Reset may have come during the delay; the old values must then not return.
    if (generation_ != generation) return;
    // The flag and the values are set before the handlers run, so a handler can read the new
    // configuration and ask for another fetch.
    busy_ = false;
    config_.doc_ = doc;
    log_.Call(std::string("fetch completed, origin ") + OriginName(origin) + ": " + where);
    FetchCompleted.Invoke(ConfigResponse{origin, status});
  });
}

std::optional<Json> RemoteConfigService::ReadCache() {
  const std::string path = CachePath();
  const auto size = Files::FileSize(path);
  // No cache yet is normal, as on a first run, and is not logged.
  if (!size) return std::nullopt;
  std::string text, why;
  std::optional<Json> doc;
  if (*size > kMaxBytes) {
    why = "longer than 64 KiB";
  } else if (!Files::ReadAll(path, text, &why)) {
    // An unreadable file is left in place, as nothing shows that its content is bad.
    log_.Warning("the cache cannot be read: " + why);
    return std::nullopt;
  } else {
    doc = ReadDocument(text, &why);
  }
  if (doc) return doc;
  // Moved away so that the next fallback does not meet the same bad file again.
  std::string dest, err;
  if (Files::MoveAside(path, &dest, &err))
    log_.Warning("the cache " + path + " is damaged (" + why + "); moved to " + dest);
  else
    log_.Warning("the cache " + path + " is damaged (" + why + ") and cannot be moved aside: " + err);
  return std::nullopt;
}

// A failed write only warns: the fetched values are still served in this run.
void RemoteConfigService::WriteCache(const std::string& body) {
  std::string err;
  if (Files::WriteAtomic(CachePath(), body, &err)) log_.Call("saved to the cache " + CachePath());
  else log_.Warning("the cache cannot be written: " + err);
}

void RemoteConfigService::Reset() {
  // Raised before the join, so a result the thread posts while winding down is already stale when
  // it is handled.
  ++generation_;
  if (cancel_) *cancel_ = true;
  if (worker_.joinable()) worker_.join();
  cancel_.reset();
  busy_ = false;
  FetchCompleted.Clear();
  config_ = RuntimeConfig();
  log_.Clear();
}

}  // namespace online

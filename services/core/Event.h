#pragma once
// A multicast event of an outside service: several handlers share one event. `Add` returns a
// token for `Remove`; `Clear` forgets every handler. A handler added for an owner is skipped
// (and dropped) once that owner is destroyed, so an event never calls into a freed object.
// Handlers may add or remove handlers while the event is being raised; an added one first runs
// on the next raise, a removed one does not run again. The second network raises its events on
// a worker thread while the game adds and removes handlers on the main thread, so the list is
// guarded; the handlers themselves run outside the guard.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/Object.h"

namespace services {

template <class... Args>
class Event {
 public:
  using Token = uint64_t;
  using Handler = std::function<void(Args...)>;

  Token Add(Handler fn) { return AddEntry(std::move(fn), nullptr); }
  // Runs only while `owner` lives.
  Token Add(const Object* owner, Handler fn) { return AddEntry(std::move(fn), owner ? owner->life() : nullptr); }
  bool Remove(Token t) {
    std::lock_guard lock(mutex_);
    for (auto& e : entries_)
      if (e->token == t && !e->removed) {
        e->removed = true;
        Compact();
        return true;
      }
    return false;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    for (auto& e : entries_) e->removed = true;
    Compact();
  }
  size_t size() const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (auto& e : entries_)
      if (!e->removed && (!e->owned || Lives(*e))) ++n;
    return n;
  }
  bool empty() const { return size() == 0; }

  void Invoke(Args... args) {
    std::vector<std::shared_ptr<Entry>> snapshot;  // shared entries: a removal during the raise is seen at once
    {
      std::lock_guard lock(mutex_);
      ++raising_;
      snapshot = entries_;
    }
    for (auto& e : snapshot) {
      if (e->removed) continue;
      if (e->owned && !Lives(*e)) {
        e->removed = true;
        continue;
      }
      e->fn(args...);
    }
    std::lock_guard lock(mutex_);
    --raising_;
    Compact();
  }

 private:
  struct Entry {
    Token token;
    Handler fn;
    bool owned = false;
    std::weak_ptr<LifeToken> owner;
    std::atomic<bool> removed = false;
  };
  static bool Lives(const Entry& e) {
    auto life = e.owner.lock();
    return life && life->alive;
  }
  Token AddEntry(Handler fn, const std::shared_ptr<LifeToken>& owner) {
    auto e = std::make_shared<Entry>();
    e->fn = std::move(fn);
    e->owned = owner != nullptr;
    e->owner = owner;
    std::lock_guard lock(mutex_);
    e->token = ++next_;
    entries_.push_back(std::move(e));
    return next_;
  }
  // Called with the guard held.
  void Compact() {
    if (raising_) return;
    std::erase_if(entries_, [](const std::shared_ptr<Entry>& e) { return e->removed.load(); });
  }
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Entry>> entries_;
  Token next_ = 0;
  int raising_ = 0;
};

}  // namespace services

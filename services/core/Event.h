#pragma once
// A multicast event of an outside service: several handlers share one event. `Add` returns a
// token for `Remove`; `Clear` forgets every handler. A handler added for an owner is skipped
// (and dropped) once that owner is destroyed, so an event never calls into a freed object.
// Handlers may add or remove handlers while the event is being raised; an added one first runs
// on the next raise, a removed one does not run again.
#include <cstdint>
#include <functional>
#include <memory>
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
    for (auto& e : entries_)
      if (e->token == t && !e->removed) {
        e->removed = true;
        Compact();
        return true;
      }
    return false;
  }
  void Clear() {
    for (auto& e : entries_) e->removed = true;
    Compact();
  }
  size_t size() const {
    size_t n = 0;
    for (auto& e : entries_)
      if (!e->removed && (!e->owned || (e->owner.lock() && e->owner.lock()->alive))) ++n;
    return n;
  }
  bool empty() const { return size() == 0; }

  void Invoke(Args... args) {
    ++raising_;
    auto snapshot = entries_;  // shared entries: a removal during the raise is seen at once
    for (auto& e : snapshot) {
      if (e->removed) continue;
      if (e->owned) {
        auto life = e->owner.lock();
        if (!life || !life->alive) {
          e->removed = true;
          continue;
        }
      }
      e->fn(args...);
    }
    --raising_;
    Compact();
  }

 private:
  struct Entry {
    Token token;
    Handler fn;
    bool owned = false;
    std::weak_ptr<LifeToken> owner;
    bool removed = false;
  };
  Token AddEntry(Handler fn, const std::shared_ptr<LifeToken>& owner) {
    auto e = std::make_shared<Entry>();
    e->token = ++next_;
    e->fn = std::move(fn);
    e->owned = owner != nullptr;
    e->owner = owner;
    entries_.push_back(std::move(e));
    return next_;
  }
  void Compact() {
    if (raising_) return;
    std::erase_if(entries_, [](const std::shared_ptr<Entry>& e) { return e->removed; });
  }
  std::vector<std::shared_ptr<Entry>> entries_;
  Token next_ = 0;
  int raising_ = 0;
};

}  // namespace services

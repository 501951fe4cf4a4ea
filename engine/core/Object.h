#pragma once
// Base of everything that lives in a scene, and Ref<T>, the only way one thing refers to another.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

// Read by the ad stand-ins' worker threads as well as the main thread.
struct LifeToken {
  std::atomic<bool> alive = true;
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Stable for the whole run; maps keyed by it stay valid after the object is gone.
  uint64_t instanceId() const { return id_; }
  // Made when first asked for: most objects of a big world are never referred to.
  const std::shared_ptr<LifeToken>& life() const {
    if (!life_) life_ = std::make_shared<LifeToken>();
    return life_;
  }

 private:
  uint64_t id_;
  mutable std::shared_ptr<LifeToken> life_;
};

// A reference that reads as absent once its target is destroyed (or when never set).
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p), life_(p ? static_cast<const Object*>(p)->life() : nullptr) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& o) : ptr_(o.get()), life_(o.get() ? o.life() : nullptr) {}

  T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  operator T*() const { return get(); }
  const std::shared_ptr<LifeToken>& life() const { return life_; }
  void reset() { ptr_ = nullptr; life_.reset(); }

  template <class U>
  bool operator==(const Ref<U>& o) const { return get() == o.get(); }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<LifeToken> life_;
};

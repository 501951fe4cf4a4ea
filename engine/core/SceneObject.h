#pragma once
// A thing in a scene: name, tag, layer, active flag, a Transform and its components.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

class Behaviour;
namespace engine_detail {
template <class T>
constexpr unsigned UnusedPasses();  // in Behaviour.h
}

class SceneObject : public Object {
 public:
  // Creates an empty object in the current scene (see also Instantiate in Engine.h).
  static SceneObject* Create(std::string name, Transform* parent = nullptr);
  ~SceneObject() override;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  Transform& transform() const { return *transform_; }
  bool activeSelf() const { return activeSelf_; }
  // Active itself and every object above it. Kept up to date by SetActive and by re-parenting,
  // so the frame's passes read one flag instead of walking the parent chain.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  bool CompareTag(std::string_view t) const { return tag == t; }
  bool destroying() const { return destroying_; }
  bool persistent() const;
  // Its root keeps running while a cover is up (Engine::KeepRunningWhileCovered).
  bool runsWhileCovered() const;

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Behaviour* b = nullptr;  // known from the type: no cast at run time
    if constexpr (std::is_base_of_v<Behaviour, T>) {
      b = raw;
      MarkUnused(*b, engine_detail::UnusedPasses<T>());
    }
    Attach(std::move(c), b);
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t) out.push_back(t);
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* c : transform_->children())
      if (T* t = c->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = transform_; t; t = t->parent())
      if (T* c = t->gameObject().GetComponent<T>()) return c;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Engine;
  friend class Transform;
  explicit SceneObject(std::string name);
  void RefreshActive();  // the cached flag again, here and below where it changed
  void Attach(std::unique_ptr<Component> c, Behaviour* asBehaviour);
  static void MarkUnused(Behaviour& b, unsigned passes);

  std::vector<std::unique_ptr<Component>> components_;
  Transform* transform_ = nullptr;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroying_ = false;
  bool released_ = false;  // collected by the engine's sweep, to be freed in it
  bool persistent_ = false;
  bool runsWhileCovered_ = false;
};

inline bool Behaviour::isActiveAndEnabled() const {
  return enabled_ && gameObject().activeInHierarchy() && !gameObject().destroying();
}

template <class T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}

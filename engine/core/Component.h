#pragma once
#include <string>

#include "engine/core/Object.h"

class Behaviour;
class SceneObject;
class Transform;

// Something attached to one scene object.
class Component : public Object {
 public:
  SceneObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  const std::string& name() const;
  template <class T>
  T* GetComponent() const;  // defined in SceneObject.h: include it where this is used
  // This component as a behaviour, or null: known when it was added, without a cast.
  Behaviour* asBehaviour() const { return behaviour_; }

 private:
  friend class SceneObject;
  SceneObject* owner_ = nullptr;
  Behaviour* behaviour_ = nullptr;
};

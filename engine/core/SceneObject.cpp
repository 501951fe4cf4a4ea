/*
 * Builds a scene object around its Transform and keeps its cached active flag in step with the
 * chain above it. The transform is the first component in and the last one out. SetActive spreads
 * a change downwards, then tells the engine once, for the object it was called on.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"

SceneObject::SceneObject(std::string n) : name(std::move(n)) {
  components_.reserve(4);  // the transform and the few most objects have, without regrowing
  auto t = std::make_unique<Transform>();
  transform_ = t.get();
  static_cast<Component*>(transform_)->owner_ = this;
  components_.push_back(std::move(t));
}

SceneObject::~SceneObject() {
  // Components die before the object; the transform last so children lists stay valid.
  while (components_.size() > 1) components_.pop_back();
  components_.clear();
}

SceneObject* SceneObject::Create(std::string name, Transform* parent) {
  return Engine::Get().CreateObject(std::move(name), parent);
}

void SceneObject::RefreshActive() {
  const Transform* parent = transform_->parent();
  const bool now = activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
  // Children depend on this flag and their own, so if it stays the same nothing below can change
  // and the walk ends.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  for (Transform* c : transform_->children()) c->gameObject().RefreshActive();
}

bool SceneObject::persistent() const { return transform_->root()->gameObject().persistent_; }
bool SceneObject::runsWhileCovered() const { return transform_->root()->gameObject().runsWhileCovered_; }

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  const bool was = activeInHierarchy_;
  activeSelf_ = active;
  RefreshActive();
  if (was != activeInHierarchy_) Engine::Get().OnActivationChanged(*this, was);
}

void SceneObject::MarkUnused(Behaviour& b, unsigned passes) { b.unusedPasses_ = passes; }

void SceneObject::Attach(std::unique_ptr<Component> c, Behaviour* asBehaviour) {
  c->owner_ = this;
  c->behaviour_ = asBehaviour;
  components_.push_back(std::move(c));
  // Comes last, so the engine hears of a behaviour that already has its owner and its place in the
  // list.
  if (asBehaviour) Engine::Get().OnBehaviourAdded(asBehaviour);
}


/*
 * Numbers objects from 1; destruction clears the life token, if one was made, that every Ref
 * tests.
 */
#include "engine/core/Object.h"

#include <atomic>

#include "engine/core/SceneObject.h"

namespace {
std::atomic<uint64_t> nextId{1};
}

Object::Object() : id_(nextId++) {}
Object::~Object() {
  if (life_) life_->alive = false;
}

Transform& Component::transform() const { return owner_->transform(); }
const std::string& Component::name() const { return owner_->name; }

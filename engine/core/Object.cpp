#include "engine/core/Object.h"

#include <atomic>

#include "engine/core/SceneObject.h"

namespace {
std::atomic<uint64_t> nextId{1};
}

Object::Object() : id_(nextId++), life_(std::make_shared<LifeToken>()) {}
Object::~Object() { life_->alive = false; }

Transform& Component::transform() const { return owner_->transform(); }
const std::string& Component::name() const { return owner_->name; }

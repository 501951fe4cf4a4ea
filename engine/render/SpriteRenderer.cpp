/*
 * Keeps a list of the enabled renderers, in which each one remembers its own slot so that it can
 * leave without a search.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace {
std::vector<SpriteRenderer*>& LiveList() {
  static auto* live = new std::vector<SpriteRenderer*>;  // never destroyed: renderers may outlive statics
  return *live;
}
}  // namespace

const std::vector<SpriteRenderer*>& SpriteRenderer::Live() { return LiveList(); }

void SpriteRenderer::OnEnable() {
  // A second call must not list the renderer twice.
  if (liveIndex_ != size_t(-1)) return;
  liveIndex_ = LiveList().size();
  LiveList().push_back(this);
}

void SpriteRenderer::OnDisable() { Leave(); }
SpriteRenderer::~SpriteRenderer() { Leave(); }

void SpriteRenderer::Leave() {
  if (liveIndex_ == size_t(-1)) return;
  auto& live = LiveList();
  // The last renderer fills the gap: removing A from A, B, C leaves C, B. If this renderer is
  // itself the last, the next line writes its own index, so the reset to -1 must come at the end.
  live[liveIndex_] = live.back();
  live[liveIndex_]->liveIndex_ = liveIndex_;
  live.pop_back();
  liveIndex_ = size_t(-1);
}

bool SpriteRenderer::SetSprite(const std::string& name) {
  sprite = SpriteRegistry::Get(name);
  if (!sprite) Log::Warning("SpriteRenderer on " + gameObject().name + ": no sprite named '" + name + "'");
  return sprite != nullptr;
}

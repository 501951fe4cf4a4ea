#include "engine/render/SpriteRenderer.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

bool SpriteRenderer::SetSprite(const std::string& name) {
  sprite = SpriteRegistry::Get(name);
  if (!sprite) Log::Warning("SpriteRenderer on " + gameObject().name + ": no sprite named '" + name + "'");
  return sprite != nullptr;
}

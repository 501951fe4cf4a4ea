/*
 * Folds the groups on an object and its ancestors into one value; each query supplies its own fold
 * to the shared walk up the parents.
 */
#include "engine/ui/CanvasGroup.h"

#include <algorithm>

#include "engine/core/SceneObject.h"

namespace {
template <class F>
void ForEachGroup(const SceneObject& o, F&& f) {
  for (const Transform* t = &o.transform(); t; t = t->parent())
    for (CanvasGroup* g : t->gameObject().GetComponents<CanvasGroup>()) f(*g);
}
}  // namespace

float CanvasGroup::EffectiveAlpha(const SceneObject& o) {
  float a = 1;
  // Each alpha is limited to 0..1 before it multiplies, and NaN fails the test and counts as 0: 2
  // and 0.5 give 0.5.
  ForEachGroup(o, [&](const CanvasGroup& g) { a *= g.alpha > 0 ? std::min(g.alpha, 1.f) : 0.f; });
  return a;
}

bool CanvasGroup::Interactable(const SceneObject& o) {
  bool on = true;
  ForEachGroup(o, [&](const CanvasGroup& g) { on = on && g.interactable; });
  return on;
}

bool CanvasGroup::BlocksRaycasts(const SceneObject& o) {
  bool on = true;
  ForEachGroup(o, [&](const CanvasGroup& g) { on = on && g.blocksRaycasts; });
  return on;
}

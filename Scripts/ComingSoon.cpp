/*
 * Plays a show on one label that belongs to the gameplay hub and is looked up through the registry
 * each time. Start has to find the label first: it records the rest position and the canvas group,
 * and without them a trigger entry does nothing. Each show begins and, when it completes, ends by
 * restoring that rest state.
 */
#include "Scripts/ComingSoon.h"

#include "Scripts/GameManager.h"
#include "Scripts/ReferenceManager.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace {
SceneObject* Label() {
  ReferenceManager* r = ReferenceManager::instance.get();
  return r && r->gameManager ? r->gameManager->comingSoonText.get() : nullptr;
}
}  // namespace

void ComingSoon::Start() {
  SceneObject* label = Label();
  if (!label) {
    Log::Error("A coming-soon zone has no label to show: the gameplay hub has none");
    return;
  }
  comingSoonRect = label->GetComponent<RectTransform>();
  comingSoonCanvasGroup = label->GetComponent<CanvasGroup>();
  if (!comingSoonCanvasGroup) comingSoonCanvasGroup = label->AddComponent<CanvasGroup>();
  if (comingSoonRect) originalPosition = comingSoonRect->anchoredPosition;
  label->SetActive(false);
}

void ComingSoon::OnTriggerEnter2D(Collider2D& other) {
  if (other.gameObject().CompareTag("Player")) ShowComingSoonAnimation();
}

void ComingSoon::PutBack() {
  if (comingSoonRect) comingSoonRect->anchoredPosition = originalPosition;
  if (comingSoonCanvasGroup) comingSoonCanvasGroup->alpha = 1;
}

void ComingSoon::ShowComingSoonAnimation() {
  SceneObject* label = Label();
  // A second entry during this zone's own show is ignored, so the label does not jump back down.
  if (!label || !comingSoonRect || !comingSoonCanvasGroup || animating()) return;
  // The show is bound to the label's rectangle, so this stops another zone's show on the label
  // too: its fade and its completion no longer touch the label.
  Tweens::Kill(comingSoonRect.get());
  // A killed show never reaches its completion and leaves the label part way up or half faded.
  PutBack();
  label->SetActive(true);
  isAnimating = true;

  Ref<ComingSoon> self(this);
  show = Tweens::NewSequence();
  // With the default values a label at y 20 rises to 170 in 0.5 s, holds for 0.5 s and fades in
  // 0.3 s.
  show.Append(Tweens::AnchorPosY(*comingSoonRect, originalPosition.y + moveUpDistance, moveDuration)
                  .SetEase(Ease::OutCubic))
      .AppendInterval(displayDuration)
      .Append(Tweens::Fade(*comingSoonCanvasGroup, 0, fadeDuration))
      .SetTarget(comingSoonRect.get())
      .OnComplete([self] {
        if (!self) return;
        self->PutBack();
        if (SceneObject* l = Label()) l->SetActive(false);
        self->isAnimating = false;
      });
}

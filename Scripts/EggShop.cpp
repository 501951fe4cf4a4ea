/*
 * Passes the player's entry on to the tutorial; without an arrow set, nothing happens.
 */
#include "Scripts/EggShop.h"

#include "Scripts/TutorialNavigation.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider2D.h"

void EggShop::OnTriggerEnter2D(Collider2D& other) {
  if (other.gameObject().CompareTag("Player") && tutorialArrow) tutorialArrow->CompleteTutorial();
}

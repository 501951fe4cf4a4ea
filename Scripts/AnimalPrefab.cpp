/*
 * Passes the player's entry into and exit from the trigger on to the roster as selecting and
 * clearing this animal; other colliders are ignored.
 */
#include "Scripts/AnimalPrefab.h"

#include "Scripts/AnimalPrefabController.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"

void AnimalPrefab::Start() { controller = FindObjectOfType<AnimalPrefabController>(); }

void AnimalPrefab::OnTriggerEnter2D(Collider2D& other) {
  if (!other.gameObject().CompareTag("Player") || !controller) return;
  controller->SetSelectedAnimal(&gameObject());
  Log::Info("Animal selected via trigger: " + gameObject().name);
}

void AnimalPrefab::OnTriggerExit2D(Collider2D& other) {
  if (!other.gameObject().CompareTag("Player") || !controller) return;
  // Where two areas overlap, the animal entered last stays selected when the player leaves the
  // other.
  if (controller->GetSelectedAnimal() != &gameObject()) return;
  controller->ClearSelectedAnimal();
  Log::Info("Player left " + gameObject().name + " area");
}

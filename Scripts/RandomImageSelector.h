#pragma once
// The shuffle reveal after a purchase: a picture flips through the animals as black
// silhouettes, slowing down, then locks one, shows it in colour, creates that animal held at the
// character's carry point and, two seconds later, opens the voice recorder panel.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"

class Image;

class RandomImageSelector : public Behaviour {
 public:
  // One picture (a sprite name) per animal template, in the order of the roster's templates.
  std::vector<std::string> sprites;
  Ref<SceneObject> shufflerPanel;
  Ref<Image> targetImage;         // flips through the pictures
  Ref<Image> assignTargetImage;   // optional: gets the final picture only
  Ref<Image> assignTargetShiner;  // the shine shown with the result
  float shuffleSoundCooldown = 0.05f;

  void Start() override;

  // Starts a reveal; its first step runs inside this call.
  void PlayShuffle();
  // The reveal routine, not started.
  Routine ShowRandomImage();

  // Empty when a reveal can run to its end (pictures, the flipping image, an active selector, a
  // roster that has a template for every picture); otherwise what stands in the way. The shop
  // asks before it takes any coins.
  std::string WhyCannotShuffle() const;

  // A reveal was paid for and its animal is not created yet: creates it now (a random pick),
  // so that leaving the scene mid-reveal loses nothing. Does nothing otherwise.
  void SpawnPendingAnimal();

 private:
  int GetRandomIndex();
  void Spawn(int picked);

  float delayBeforeStartAnimation = 0.8f;
  float shuffleDuration = 2.0f;
  float minDelay = 0.05f;
  float maxDelay = 0.25f;
  float lastShuffleSoundTime = 0;
  int lastIndex = -1;
  bool revealPending = false;  // from PlayShuffle until its animal is created
};

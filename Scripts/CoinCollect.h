#pragma once
// A dropped coin. It rests until the character touches it, then flies to the character along a
// raised curve whose end follows the character, pays 12 coins on arrival, takes its record out
// of the animal document and switches its object off.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

class Collider2D;
class Transform;

class CoinCollect : public Behaviour {
 public:
  static constexpr int kCoinValue = 12;
  static constexpr float kCollectDistance = 0.25f;

  // The id of the coin's record in the animal document; set right after the coin is made.
  void SetID(int id) { coinId = id; }

  void OnTriggerEnter2D(Collider2D& other) override;
  void Update() override;

 private:
  Vector3 BezierCurve(Vector3 a, Vector3 b, Vector3 c, float t) const;
  void Collect();

  float coinMoveSpeed = 2;  // flight progress per second of game time; 1 ends the flight
  float arcHeight = 1.5f;   // control point height above the midpoint
  Ref<Transform> player;    // what the coin flies to: the object that touched it
  bool isMagnetActive = false;
  Vector3 startPos{};  // where the coin was at the last touch
  float t = 0;         // flight progress since the last touch, read clamped to 0..1
  int coinId = 0;
};

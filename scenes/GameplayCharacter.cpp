#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/ui/Joystick.h"
#include "scenes/GameplayScene.h"
#include "scenes/UiKit.h"

namespace {
// Walks with the joystick; stands in for the character until it has its own builder.
struct StandIn : Behaviour {
  Ref<Joystick> joystick;
  void FixedUpdate() override {
    if (auto* rb = GetComponent<Rigidbody2D>(); rb && joystick)
      rb->SetVelocity(joystick->Direction() * 5.f);
  }
};
}  // namespace

void BuildCharacter(GameplayScene& g) {
  auto* stick = UiKit::Element(g.canvas->transform(), "Joystick", {0.5f, 0}, {0, 180}, {260, 260});
  g.joystick = stick->AddComponent<Joystick>();
  auto* p = SceneObject::Create("Player");
  p->tag = "Player";
  auto* rb = p->AddComponent<Rigidbody2D>();
  rb->SetBodyType(RigidbodyType2D::Kinematic);
  p->AddComponent<CircleCollider2D>()->SetRadius(0.4f);
  p->AddComponent<StandIn>()->joystick = g.joystick;
  auto* carry = SceneObject::Create("CarryPoint", &p->transform());
  carry->transform().SetLocalPosition({0, 0.8f, 0});
  g.player = p;
  g.carryPoint = &carry->transform();
}

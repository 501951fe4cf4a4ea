// The character's part of the gameplay scene: the fenced ground, the character with its carry
// point, animations and kick, the camera that follows it, the joystick and the Jump and Kick
// buttons, the egg shop and the tutorial arrow that leads there.
#include <cmath>
#include <string>
#include <vector>

#include "Scripts/AnimalEmojiManager.h"
#include "Scripts/CameraFollow.h"
#include "Scripts/EggShop.h"
#include "Scripts/PlayerController.h"
#include "Scripts/PlayerFootstepSound.h"
#include "Scripts/TutorialNavigation.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Joystick.h"
#include "scenes/ArtAnimals.h"
#include "scenes/ArtCharacter.h"
#include "scenes/ArtField.h"
#include "scenes/GameplayScene.h"
#include "scenes/UiKit.h"

namespace {
constexpr Vector3 kEggShopAt{-5.5f, 5.5f, 0};
constexpr float kWallThickness = 4;  // thicker than a hop's sideways drift

// Keeps the joystick's knob under the thumb.
struct JoystickKnob : Behaviour {
  Ref<Joystick> stick;
  Ref<RectTransform> knob;
  void Update() override {
    if (stick && knob) knob->anchoredPosition = stick->Direction() * stick->handleRange;
  }
};

// A short thump: a falling tone under a burst of noise that fades fast.
ClipRef KickClip(const std::string& name, float startHz, float endHz, float seconds, uint32_t seed) {
  const int rate = 44100, frames = int(seconds * float(rate));
  ClipRef clip = AudioClip::Create(name, frames, 1, rate);
  if (!clip) return nullptr;
  std::vector<float>& out = clip->samples();
  float phase = 0;
  uint32_t noise = seed;
  for (int i = 0; i < frames; ++i) {
    const float t = float(i) / float(frames);
    phase += 2 * Mathf::PI * (startHz + (endHz - startHz) * t) / float(rate);
    noise = noise * 1664525u + 1013904223u;
    const float white = float(noise >> 8) / float(1u << 23) - 1;
    const float env = std::exp(-6 * t) * std::min(1.f, float(i) / 60.f);
    out[size_t(i)] = 0.6f * env * (0.8f * std::sin(phase) + 0.35f * white * std::exp(-20 * t));
  }
  return clip;
}

void Ground() {
  // The field: grass tiles, paths and fence, under everything else.
  auto* ground = SceneObject::Create("Ground");
  for (const FieldPiece& piece : FieldPieces()) {
    auto* o = SceneObject::Create(piece.name, &ground->transform());
    o->transform().SetPosition(piece.at);
    auto* art = o->AddComponent<SpriteRenderer>();
    art->SetSprite(piece.sprite);
    art->sortingOrder = piece.sortingOrder;
  }

  // Four walls just outside the grass keep the character on it.
  const float h = kGroundSize / 2, t = kWallThickness, span = kGroundSize + 2 * t;
  struct Wall {
    const char* name;
    Vector3 at;
    Vector2 size;
  };
  const Wall walls[] = {{"WallTop", {0, h + t / 2, 0}, {span, t}},
                        {"WallBottom", {0, -h - t / 2, 0}, {span, t}},
                        {"WallLeft", {-h - t / 2, 0, 0}, {t, span}},
                        {"WallRight", {h + t / 2, 0, 0}, {t, span}}};
  for (const Wall& w : walls) {
    auto* o = SceneObject::Create(w.name);
    o->transform().SetPosition(w.at);
    o->AddComponent<BoxCollider2D>()->SetSize(w.size);
  }
}

void CharacterAnimator(SceneObject& p) {
  auto* anim = p.AddComponent<Animator>();
  anim->AddBool("Idle", true);
  anim->AddBool("IsRun");
  anim->AddBool("Hit");
  anim->AddState({"Idle", 1.0f, true, {}});
  // Two steps a loop while running; the kick lands a little into the kick.
  anim->AddState({"Run", 0.5f, true, {{0.1f, "PlayPlayerFootstepSound"}, {0.35f, "PlayPlayerFootstepSound"}}});
  anim->AddState({"Kick", 0.25f, false, {{0.1f, "ApplyKickNow"}}});
  anim->AddTransition({AnimatorTransition::AnyState, "Kick", {{"Hit", true}}, false});
  anim->AddTransition({AnimatorTransition::AnyState, "Run", {{"IsRun", true}}, false});
  anim->AddTransition({AnimatorTransition::AnyState, "Idle", {{"Idle", true}}, false});
}
}  // namespace

void BuildCharacter(GameplayScene& g) {
  RegisterCharacterArt();
  Physics2D::SetLayerName(kAnimalLayer, kAnimalLayerName);
  Ground();

  // The egg shop, where the tutorial leads; the shop part adds its zone behaviour here.
  auto* eggShop = SceneObject::Create("EggShopZone");
  eggShop->transform().SetPosition(kEggShopAt);
  auto* zone = eggShop->AddComponent<BoxCollider2D>();
  zone->SetSize({2.6f, 2.6f});
  zone->SetIsTrigger(true);
  auto* zoneArt = eggShop->AddComponent<SpriteRenderer>();
  zoneArt->SetSprite("EggShopZone");
  zoneArt->sortingOrder = -10;
  g.eggShopZone = eggShop;

  // The joystick, bottom left.
  Image* base = UiKit::Panel(g.canvas->transform(), "Joystick", {0, 0}, {125, 170}, {220, 220}, Color::white());
  base->sprite = "JoystickBase";
  auto* stick = base->gameObject().AddComponent<Joystick>();
  stick->mode = JoystickMode::Fixed;
  stick->handleRange = 100;
  Image* knob = UiKit::Panel(base->transform(), "JoystickKnob", {0.5f, 0.5f}, {0, 0}, {96, 96}, Color::white());
  knob->sprite = "JoystickHandle";
  knob->raycastTarget = false;
  auto* knobMover = base->gameObject().AddComponent<JoystickKnob>();
  knobMover->stick = stick;
  knobMover->knob = knob->gameObject().GetComponent<RectTransform>();
  g.joystick = stick;

  // The character. Its artwork looks left at scale (1, 1, 1).
  auto* p = SceneObject::Create("Player");
  p->tag = "Player";
  auto* rb = p->AddComponent<Rigidbody2D>();
  rb->SetBodyType(RigidbodyType2D::Dynamic);
  rb->SetGravityScale(0);
  rb->SetFreezeRotation(true);
  p->AddComponent<CircleCollider2D>()->SetRadius(0.35f);
  auto* art = p->AddComponent<SpriteRenderer>();
  art->SetSprite("PlayerCharacter");
  art->sortingOrder = kStandingOrder;
  CharacterAnimator(*p);
  p->AddComponent<PlayerFootstepSound>();

  auto* carry = SceneObject::Create("CarryPoint", &p->transform());
  carry->transform().SetLocalPosition({0, 0.8f, 0});
  auto* emojiPoint = SceneObject::Create("EmojiSpawnPoint", &p->transform());
  emojiPoint->transform().SetLocalPosition({0, 0.5f, 0});

  auto* pc = p->AddComponent<PlayerController>();
  pc->variableJoystick = stick;
  pc->emojiManager = g.emoji;
  pc->emojiSpawnPoint = &emojiPoint->transform();
  pc->animalLayer = LayerMask::OfLayers({kAnimalLayer});
  pc->kickSounds = {KickClip("KickSound1", 180, 60, 0.18f, 7), KickClip("KickSound2", 220, 80, 0.15f, 11),
                    KickClip("KickSound3", 150, 50, 0.2f, 23)};
  g.player = p;
  g.carryPoint = &carry->transform();
  g.playerController = pc;

  // The tutorial arrow rides above the character's head and points at the egg shop. The
  // tutorial itself lives on an object of its own, which stays (idle) once it was done before.
  auto* arrow = SceneObject::Create("TutorialArrow", &p->transform());
  arrow->transform().SetLocalPosition({0, 1.9f, 0});
  auto* arrowArt = arrow->AddComponent<SpriteRenderer>();
  arrowArt->SetSprite("TutorialArrow");
  arrowArt->sortingOrder = 20;
  auto* tutorial = SceneObject::Create("Tutorial")->AddComponent<TutorialNavigation>();
  tutorial->target = eggShop;
  tutorial->arrow = arrow;
  eggShop->AddComponent<EggShop>()->tutorialArrow = tutorial;

  // The camera keeps the character in the middle of the screen.
  auto* cam = SceneObject::Create("Main Camera");
  cam->tag = "MainCamera";
  cam->transform().SetPosition({0, 0, -10});
  auto* camera = cam->AddComponent<Camera>();
  camera->backgroundColor = {0.36f, 0.6f, 0.28f, 1};  // the hedges' grass, beyond the field's edge
  camera->transparencySortAxis = {0, 1};  // what stands lower on the screen is in front
  auto* follow = cam->AddComponent<CameraFollow>();
  follow->target = &p->transform();

  // Jump and Kick, bottom right.
  Ref<PlayerController> player(pc);
  UiKit::MakeButton(g.canvas->transform(), "JumpButton", "Jump", {1, 0}, {-85, 250}, {140, 90},
                    [player] { if (player) player->Jump(); }, {0.5f, 0.8f, 1, 1});
  UiKit::MakeButton(g.canvas->transform(), "KickButton", "Kick", {1, 0}, {-85, 140}, {140, 90},
                    [player] { if (player) player->Kick(); }, {1, 0.6f, 0.45f, 1});
}

/*
 * Turns joystick input into walking, hopping and kicking. Update reads the stick and picks the
 * state, FixedUpdate turns state and direction into velocity, and Jump and Kick start routines
 * that run on across frames. The Hit state, set by Kick and ended by KickCooldown, holds the
 * body's velocity at zero and blocks new hops; the kick itself lands when the animation calls
 * ApplyKickNow by name. isJumping and canKick keep a second hop or kick from starting before the
 * first is over.
 */
#include "Scripts/PlayerController.h"

#include "Scripts/AnimalEmojiManager.h"
#include "Scripts/AnimalHitReaction.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Animator.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Joystick.h"

void PlayerController::Awake() {
  // The kick animation lands the kick through this event.
  RegisterMethod("ApplyKickNow", [this] { ApplyKickNow(); });
}

void PlayerController::Start() {
  rb = GetComponent<Rigidbody2D>();
  animator = GetComponent<Animator>();
  currentState = PlayerState::Idle;
  if (!audioSource) audioSource = gameObject().AddComponent<AudioSource>();
  if (!emojiManager) emojiManager = FindObjectOfType<AnimalEmojiManager>();
  if (!emojiSpawnPoint) {
    Log::Warning("Emoji Spawn Point not assigned! Creating default.");
    auto* point = SceneObject::Create("EmojiSpawnPoint", &transform());
    point->transform().SetLocalPosition({0, 0.5f, 0});
    emojiSpawnPoint = &point->transform();
  }
}

void PlayerController::Update() {
  moveDirection = variableJoystick ? Vector2{variableJoystick->Horizontal(), variableJoystick->Vertical()}
                                   : Vector2{};
  // The stick is read even during a kick, but setting Running or Idle here would end the Hit state
  // before KickCooldown does.
  if (currentState == PlayerState::Hit) return;
  if (moveDirection.magnitude() > 0) {
    SetPlayerState(PlayerState::Running);
    HandleFlipping();
  } else {
    SetPlayerState(PlayerState::Idle);
  }
}

void PlayerController::FixedUpdate() {
  if (!rb) return;
  if (currentState == PlayerState::Hit) {
    rb->SetVelocity({0, 0});
  } else if (isJumping) {
    // The hop draws the height itself; only the sideways part walks on.
    if (moveDirection.magnitude() > 0) rb->SetVelocity({moveDirection.x * moveSpeed, rb->velocity().y});
  } else {
    rb->SetVelocity(moveDirection * moveSpeed);
  }
}

void PlayerController::SetPlayerState(PlayerState newState) {
  // Update asks for a state every frame, so an unchanged one returns before the animator is
  // touched.
  if (newState == currentState) return;
  currentState = newState;
  if (!animator) return;
  animator->SetBool("Idle", newState == PlayerState::Idle);
  animator->SetBool("IsRun", newState == PlayerState::Running);
  animator->SetBool("Hit", newState == PlayerState::Hit);
}

void PlayerController::HandleFlipping() {
  // The artwork faces left at scale (1, 1, 1).
  if (moveDirection.x > 0)
    transform().SetLocalScale({-1, 1, 1});
  else if (moveDirection.x < 0)
    transform().SetLocalScale({1, 1, 1});
}

void PlayerController::Jump() {
  if (!isJumping && !isJumpCoroutineRunning && gameObject().activeInHierarchy() &&
      currentState != PlayerState::Hit) {
    StartRoutine(JumpRoutine());
    SpawnJumpEmoji();
    return;
  }
  Log::Info("Cannot jump - isJumping: " + Fmt::Bool(isJumping) +
            ", isCoroutineRunning: " + Fmt::Bool(isJumpCoroutineRunning));
}

// The height follows a parabola over u, the share of jumpDuration that has passed: 0 at the start,
// 0.75 of jumpHeight at u = 0.25, all of it at 0.5. A jumpDuration of 0 skips the loop, so nothing
// is divided by it.
Routine PlayerController::JumpRoutine() {
  isJumping = true;
  isJumpCoroutineRunning = true;
  const Vector3 start = transform().position();
  float elapsed = 0, sideways = 0;
  while (elapsed < jumpDuration) {
    const float u = elapsed / jumpDuration;
    // Each position is computed from the start point, so the sideways walk has to be summed up;
    // the stick's vertical part is ignored during the hop.
    if (moveDirection.magnitude() > 0) sideways += moveDirection.x * moveSpeed * Time::deltaTime;
    transform().SetPosition({start.x + sideways, start.y + 4 * jumpHeight * u * (1 - u), start.z});
    elapsed += Time::deltaTime;
    co_await NextFrame{};
  }
  // The loop stops without drawing u = 1, so the last height can still be above the start; x stays
  // where the hop led.
  const Vector3 now = transform().position();
  transform().SetPosition({now.x, start.y, now.z});
  isJumping = false;
  isJumpCoroutineRunning = false;
}

void PlayerController::SpawnJumpEmoji() {
  if (!emojiManager) {
    Log::Warning("EmojiManager not assigned!");
    return;
  }
  StartRoutine(ShowJumpEmoji());
}

Routine PlayerController::ShowJumpEmoji() {
  if (!emojiManager || emojiManager->emojiSprites.empty()) {
    Log::Warning("No emoji sprites available!");
    co_return;
  }
  // Placed beside the character rather than under it, so it rises on its own.
  Ref<SceneObject> emoji = SceneObject::Create("JumpEmoji", transform().parent());
  auto* art = emoji->AddComponent<SpriteRenderer>();
  const auto& sprites = emojiManager->emojiSprites;
  art->sprite = sprites[size_t(Random::Range(0, int(sprites.size())))];
  art->sortingOrder = -1;
  emoji->transform().SetLocalScale({0.16f, 0.16f, 1});

  const Vector3 from = (emojiSpawnPoint ? emojiSpawnPoint->position() : transform().position()) + Vector3{0, 0.5f, 0};
  const Vector3 to = from + Vector3{0, jumpEmojiMoveDistance, 0};
  emoji->transform().SetPosition(from);
  float elapsed = 0;
  // The emoji may be destroyed while the routine waits for a frame, so the reference is tested
  // again before each step.
  while (elapsed < jumpEmojiDuration && emoji) {
    const float e = Mathf::EaseOutQuad(elapsed / jumpEmojiDuration);
    emoji->transform().SetPosition(from + (to - from) * e);
    elapsed += Time::deltaTime;
    co_await NextFrame{};
  }
  if (emoji) Destroy(emoji);
}

void PlayerController::Kick() {
  if (!canKick || currentState == PlayerState::Hit) return;
  canKick = false;
  SetPlayerState(PlayerState::Hit);
  StartRoutine(KickCooldown());
}

// One wait ends both the pause between kicks and the Hit state; if the stick is held by then, the
// next Update switches to Running.
Routine PlayerController::KickCooldown() {
  co_await Seconds{kickCooldown};
  canKick = true;
  SetPlayerState(PlayerState::Idle);
}

void PlayerController::ApplyKickNow() {
  const Vector3 self = transform().position();
  for (Collider2D* hit : Physics2D::OverlapCircleAll(Vector2(self), kickRange, animalLayer)) {
    SceneObject& animal = hit->gameObject();
    // An animal carried in the character's hands is not kicked.
    if (animal.transform().IsChildOf(&transform())) continue;
    auto* reaction = animal.GetComponent<AnimalHitReaction>();
    if (!reaction) continue;
    PlayRandomKickSound();
    const Vector3 d = animal.transform().position() - self;
    const float length = d.magnitude();
    // An animal at the character's own position gives a length near 0, and the zero vector avoids
    // dividing by it. An offset of (3, 4, 0) has length 5 and gives (0.6, 0.8).
    const Vector3 dir = length > 1e-5f ? d / length : Vector3{};
    reaction->TakeHit({dir.x, dir.y});
  }
}

void PlayerController::PlayRandomKickSound() {
  if (kickSounds.empty() || !audioSource) return;
  audioSource->PlayOneShot(kickSounds[size_t(Random::Range(0, int(kickSounds.size())))], 1);
}

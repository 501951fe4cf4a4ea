#pragma once
// The character the player steers: joystick walking, a hop with an emoji above it, and a kick
// that sends nearby animals hopping away.
#include <cstdint>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/physics/Physics2D.h"

class AnimalEmojiManager;
class Animator;
class AudioSource;
class Joystick;
class Rigidbody2D;
class Transform;

// The physics layer of kickable animals; animal templates put their objects on it.
constexpr int kAnimalLayer = 8;
inline constexpr const char* kAnimalLayerName = "Animal";

class PlayerController : public Behaviour {
 public:
  enum class PlayerState : int32_t { Idle = 0, Running = 1, Attacking = 2, Hit = 3 };

  static constexpr float kWalkSpeed = 5;  // what a panel that held the character still gives back
  float moveSpeed = kWalkSpeed;           // also the freeze switch of the shop and the recorder panels
  Ref<Joystick> variableJoystick;
  float jumpHeight = 1.5f;
  float jumpDuration = 0.25f;
  Ref<AnimalEmojiManager> emojiManager;  // found in the scene when unset
  Ref<Transform> emojiSpawnPoint;        // a default child is made when unset
  float jumpEmojiMoveDistance = 2;
  float jumpEmojiDuration = 0.5f;
  float kickRange = 0.5f;
  LayerMask animalLayer;
  float kickCooldown = 0.25f;
  std::vector<ClipRef> kickSounds;

  // Buttons and animation events.
  void Jump();
  void Kick();
  void ApplyKickNow();

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  void SetPlayerState(PlayerState newState);
  void HandleFlipping();
  Routine JumpRoutine();
  void SpawnJumpEmoji();
  Routine ShowJumpEmoji();
  Routine KickCooldown();
  void PlayRandomKickSound();

  Ref<Rigidbody2D> rb;
  Vector2 moveDirection;
  Ref<Animator> animator;
  PlayerState currentState = PlayerState::Idle;
  bool isJumping = false;
  bool isJumpCoroutineRunning = false;
  bool canKick = true;
  Ref<AudioSource> audioSource;
};

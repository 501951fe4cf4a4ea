/*
 * Draws six animals and a coin from simple shapes, registers them as named sprites, and supplies
 * templates that assemble the matching objects. The two halves meet only through the sprite names:
 * kKinds and kCoinSprite must repeat what the drawing functions register. Within a shape list
 * order matters, because later shapes cover earlier ones; that is why shadows come first and faces
 * are added near the end.
 */
#include "scenes/ArtAnimals.h"

#include "Scripts/AnimalHitReaction.h"
#include "Scripts/AnimalPrefab.h"
#include "Scripts/AnimalVoice.h"
#include "Scripts/CoinCollect.h"
#include "Scripts/PlayerController.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Animator.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

namespace {
using S = SpriteShape;

constexpr Color kInk{0.12f, 0.1f, 0.1f};
constexpr Color kShadow{0, 0, 0, 0.2f};
constexpr Color kWhite{1, 1, 1, 0.9f};
constexpr Color kBlush{1, 0.55f, 0.6f, 0.55f};
constexpr float kAreaRadius = 1.0f;  // the trigger area that selects an animal
// Animals stand with the character in one sortingOrder, which the camera draws from the back
// (higher up the screen) to the front; coins lie on the ground under them. Both stay under the
// bubbles and the jump emoji (orders 0 and -1) and over the zones' pictures (-10).
constexpr int kAnimalOrder = kStandingOrder;

// Takes the list by value so that callers can move theirs in without a copy.
void Add(const std::string& name, std::vector<SpriteShape> shapes) {
  Sprite s;
  s.shapes = std::move(shapes);
  SpriteRegistry::Register(name, std::move(s));
}

// Two eyes with a shine and two cheeks, on a face centred at (0, y).
void Face(std::vector<SpriteShape>& s, float y, float apart = 13) {
  // Mirrors the positions by sign: with apart 13 the eyes are at x = -13 and 13 and the cheeks at
  // -22 and 22. The shine is shifted by +1.5 on both sides, not mirrored, so both eyes seem lit
  // from the same direction.
  for (float side : {-1.f, 1.f}) {
    s.push_back(S::Circle({side * apart, y + 4}, 5, kInk));
    s.push_back(S::Circle({side * apart + 1.5f, y + 6}, 1.8f, kWhite));
    s.push_back(S::Ellipse({side * (apart + 9), y - 5}, {6, 3.5f}, kBlush));
  }
}

// Each animal is about one unit tall, its pivot at the middle of its body.
void Cat() {
  // About 100 shape units make one world unit: the ear tips reach y = 56 and the shadow is centred
  // at -42.
  const Color fur{0.98f, 0.64f, 0.28f}, light{1, 0.88f, 0.72f}, stripe{0.85f, 0.45f, 0.15f};
  std::vector<SpriteShape> s = {
      S::Ellipse({0, -42}, {36, 8}, kShadow),
      S::Ellipse({30, -22}, {8, 22}, fur, -35),  // tail
      S::Ellipse({0, -20}, {30, 24}, fur), S::Ellipse({0, -24}, {17, 15}, light),
      S::Triangle({-30, 30}, {-8, 38}, {-26, 56}, fur), S::Triangle({30, 30}, {8, 38}, {26, 56}, fur),
      S::Triangle({-25, 36}, {-12, 40}, {-23, 50}, {1, 0.7f, 0.7f}),
      S::Triangle({25, 36}, {12, 40}, {23, 50}, {1, 0.7f, 0.7f}),
      S::Circle({0, 18}, 30, fur),
      S::RoundedRect({0, 42}, {6, 10}, 3, stripe), S::RoundedRect({-9, 40}, {5, 8}, 2.5f, stripe),
      S::RoundedRect({9, 40}, {5, 8}, 2.5f, stripe),
      S::Ellipse({0, 8}, {12, 8}, light)};
  // The head and muzzle must already be in the list, or they would cover the eyes; nose and
  // whiskers follow for the same reason.
  Face(s, 20);
  s.push_back(S::Triangle({-3, 11}, {3, 11}, {0, 7}, {0.9f, 0.4f, 0.45f}));
  // The tilts change sign with the side, so the whiskers fan out symmetrically: 8 and -6 on the
  // right, -8 and 6 on the left.
  for (float side : {-1.f, 1.f}) {
    s.push_back(S::RoundedRect({side * 24, 8}, {16, 1.5f}, 0.7f, kInk, side * 8));
    s.push_back(S::RoundedRect({side * 24, 4}, {16, 1.5f}, 0.7f, kInk, side * -6));
  }
  Add("AnimalCat", std::move(s));
}

void Dog() {
  const Color fur{0.78f, 0.56f, 0.36f}, ear{0.5f, 0.32f, 0.18f}, light{0.98f, 0.9f, 0.78f};
  std::vector<SpriteShape> s = {
      S::Ellipse({0, -42}, {36, 8}, kShadow),
      S::Ellipse({30, -14}, {7, 14}, fur, -50),
      S::Ellipse({0, -20}, {30, 24}, fur), S::Ellipse({0, -24}, {16, 15}, light),
      S::Circle({0, 18}, 29, fur),
      S::Ellipse({-28, 16}, {10, 22}, ear, -15), S::Ellipse({28, 16}, {10, 22}, ear, 15),
      S::Ellipse({10, 30}, {10, 8}, ear),  // a patch over one eye
      S::Ellipse({0, 6}, {15, 11}, light)};
  // Added after the patch centred at (10, 30), so that the eye at (13, 24) shows on top of it.
  Face(s, 20);
  s.push_back(S::Ellipse({0, 10}, {6, 4.5f}, kInk));
  s.push_back(S::Ellipse({0, -1}, {4, 5}, {0.95f, 0.45f, 0.5f}));  // tongue
  Add("AnimalDog", std::move(s));
}

void Bunny() {
  const Color fur{0.97f, 0.96f, 0.98f}, pink{1, 0.72f, 0.8f}, shade{0.86f, 0.84f, 0.9f};
  // The pink inner ears repeat the centres and tilts of the outer ones, so move or turn both pairs
  // together.
  std::vector<SpriteShape> s = {
      S::Ellipse({0, -42}, {34, 8}, kShadow),
      S::Ellipse({-12, 54}, {9, 26}, fur, 8), S::Ellipse({12, 54}, {9, 26}, fur, -8),
      S::Ellipse({-12, 54}, {4.5f, 19}, pink, 8), S::Ellipse({12, 54}, {4.5f, 19}, pink, -8),
      S::Ellipse({0, -20}, {28, 24}, fur), S::Circle({26, -26}, 8, shade),
      S::Circle({0, 14}, 27, fur),
      S::Ellipse({-16, -40}, {10, 6}, shade), S::Ellipse({16, -40}, {10, 6}, shade)};
  // The closer spacing suits the smaller head of radius 27: the cheeks are centred at x = -21 and
  // 21.
  Face(s, 16, 12);
  s.push_back(S::Ellipse({0, 7}, {4, 3}, {0.95f, 0.5f, 0.6f}));
  s.push_back(S::RoundedRect({-2.5f, 0}, {4, 6}, 1, kWhite));
  s.push_back(S::RoundedRect({2.5f, 0}, {4, 6}, 1, kWhite));
  Add("AnimalBunny", std::move(s));
}

void Chick() {
  const Color fluff{1, 0.88f, 0.25f}, wing{0.98f, 0.76f, 0.15f}, beak{1, 0.55f, 0.15f};
  // The legs precede the body, which hides their upper ends.
  std::vector<SpriteShape> s = {
      S::Ellipse({0, -42}, {30, 7}, kShadow),
      S::RoundedRect({-9, -38}, {4, 10}, 2, beak), S::RoundedRect({9, -38}, {4, 10}, 2, beak),
      S::Ellipse({0, -4}, {34, 36}, fluff),
      S::Ellipse({-32, -8}, {9, 15}, wing, 20), S::Ellipse({32, -8}, {9, 15}, wing, -20),
      S::Ellipse({-3, 38}, {4, 8}, wing, 20), S::Ellipse({4, 38}, {4, 9}, wing, -15)};  // tuft
  // The chick has no separate head, so its face sits low, on the upper half of the single body
  // ellipse.
  Face(s, 6, 12);
  s.push_back(S::Triangle({-7, 2}, {7, 2}, {0, -7}, beak));
  Add("AnimalChick", std::move(s));
}

void Pig() {
  const Color skin{1, 0.7f, 0.76f}, snout{1, 0.56f, 0.64f}, dark{0.85f, 0.42f, 0.5f};
  // Unlike the chick's legs, the feet follow the body and stand in front of it. The ears come
  // before the head, which covers their inner edges.
  std::vector<SpriteShape> s = {
      S::Ellipse({0, -42}, {38, 8}, kShadow),
      S::Ellipse({0, -18}, {34, 25}, skin),
      S::RoundedRect({-18, -38}, {10, 10}, 3, dark), S::RoundedRect({18, -38}, {10, 10}, 3, dark),
      S::Triangle({-28, 30}, {-10, 40}, {-28, 50}, dark), S::Triangle({28, 30}, {10, 40}, {28, 50}, dark),
      S::Circle({0, 16}, 29, skin)};
  Face(s, 22, 14);
  s.push_back(S::Ellipse({0, 6}, {13, 9}, snout));
  // The nostrils need the snout beneath them, so they are pushed after it.
  s.push_back(S::Ellipse({-4.5f, 6}, {2.5f, 3.5f}, dark));
  s.push_back(S::Ellipse({4.5f, 6}, {2.5f, 3.5f}, dark));
  Add("AnimalPig", std::move(s));
}

// Does not use Face, because the eyes sit in bumps on top of the head. Eyes, shines and cheeks are
// listed by hand, so a change to Face has to be repeated here.
void Frog() {
  const Color skin{0.45f, 0.8f, 0.35f}, belly{0.78f, 0.95f, 0.55f}, dark{0.3f, 0.6f, 0.25f};
  std::vector<SpriteShape> s = {
      S::Ellipse({0, -42}, {38, 8}, kShadow),
      S::Ellipse({-26, -36}, {14, 7}, dark), S::Ellipse({26, -36}, {14, 7}, dark),
      S::Ellipse({0, -16}, {34, 26}, skin), S::Ellipse({0, -20}, {20, 17}, belly),
      S::Ellipse({0, 14}, {34, 22}, skin),
      S::Circle({-17, 34}, 13, skin), S::Circle({17, 34}, 13, skin),
      S::Circle({-17, 35}, 9, kWhite), S::Circle({17, 35}, 9, kWhite),
      S::Circle({-17, 35}, 5, kInk), S::Circle({17, 35}, 5, kInk),
      S::Circle({-15.5f, 37}, 1.8f, kWhite), S::Circle({18.5f, 37}, 1.8f, kWhite),
      S::Ellipse({-24, 14}, {6, 3.5f}, kBlush), S::Ellipse({24, 14}, {6, 3.5f}, kBlush),
      S::RoundedRect({0, 8}, {26, 3}, 1.5f, dark)};
  Add("AnimalFrog", std::move(s));
}

void CoinArt() {
  // The gold disc of radius 16 over the rim disc of radius 20 leaves a ring 4 units wide.
  const Color rim{0.85f, 0.6f, 0.1f}, gold{1, 0.82f, 0.2f}, shine{1, 0.95f, 0.6f};
  Add(kCoinSprite, {S::Circle({0, 0}, 20, rim), S::Circle({0, 0}, 16, gold),
                    S::RoundedRect({0, 0}, {6, 16}, 3, rim), S::Ellipse({-7, 7}, {4, 6}, shine, -30)});
}

// Pairs the name of a template with the sprite it shows.
struct Kind {
  const char* name;
  const char* picture;
};
// A new animal needs a drawing function, a call in RegisterAnimalArt and a row here. The row order
// is also the order of AnimalTemplates and AnimalPictures, so an index means the same animal in
// both.
constexpr Kind kKinds[] = {{"Cat", "AnimalCat"},     {"Dog", "AnimalDog"}, {"Bunny", "AnimalBunny"},
                           {"Chick", "AnimalChick"}, {"Pig", "AnimalPig"}, {"Frog", "AnimalFrog"}};

// A short lively state when the roster's "voice" trigger fires, back to idle afterwards.
void VoiceAnimator(SceneObject& o) {
  auto* anim = o.AddComponent<Animator>();
  // The name must equal the one in the condition of the transition into Voice.
  anim->AddTrigger("voice");
  anim->AddState({"Idle", 1.0f, true, {}});
  anim->AddState({"Voice", 0.6f, false, {}});
  anim->AddTransition({AnimatorTransition::AnyState, "Voice", {{"voice", true}}, false});
  // The way back has no condition, so the trigger is needed only to enter Voice.
  anim->AddTransition({"Voice", "Idle", {}, true});
}

void BuildAnimal(SceneObject& o, const char* picture) {
  o.layer = kAnimalLayer;
  auto* art = o.AddComponent<SpriteRenderer>();
  art->SetSprite(picture);
  art->sortingOrder = kAnimalOrder;
  auto* area = o.AddComponent<CircleCollider2D>();
  // Two units across, so the area reaches well beyond a picture about one unit tall.
  area->SetRadius(kAreaRadius);
  area->SetIsTrigger(true);
  o.AddComponent<AnimalPrefab>();
  o.AddComponent<AnimalVoice>();
  VoiceAnimator(o);
  o.AddComponent<AnimalHitReaction>();
}
}  // namespace

// Templates hold sprite names only, so this has to run before the pictures can be found in the
// registry.
void RegisterAnimalArt() {
  Cat();
  Dog();
  Bunny();
  Chick();
  Pig();
  Frog();
  CoinArt();
}

std::vector<Template> AnimalTemplates() {
  std::vector<Template> out;
  for (const Kind& k : kKinds) {
    // The lambda copies this pointer, which refers to a string literal, so the template stays
    // valid after the loop and the returned vector are gone.
    const char* picture = k.picture;
    out.push_back({k.name, [picture](SceneObject& o) { BuildAnimal(o, picture); }});
  }
  return out;
}

std::vector<std::string> AnimalPictures() {
  std::vector<std::string> out;
  for (const Kind& k : kKinds) out.push_back(k.picture);
  return out;
}

Template CoinTemplate() {
  return {"Coin", [](SceneObject& o) {
            auto* art = o.AddComponent<SpriteRenderer>();
            art->SetSprite(kCoinSprite);
            // Derived from kAnimalOrder, so coins stay just beneath the animals if that order
            // changes.
            art->sortingOrder = kAnimalOrder - 1;
            auto* area = o.AddComponent<CircleCollider2D>();
            // Slightly larger than the drawn coin, whose radius of 20 shape units is about 0.2.
            area->SetRadius(0.25f);
            area->SetIsTrigger(true);
            o.AddComponent<CoinCollect>();
          }};
}

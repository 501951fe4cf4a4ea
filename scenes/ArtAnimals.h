#pragma once
// The animals and the coin: their procedural art and their templates.
#include <string>
#include <vector>

#include "engine/core/Engine.h"

// The sortingOrder of what stands in the world (the character and the animals); the camera
// draws it from the back to the front.
inline constexpr int kStandingOrder = -5;

void RegisterAnimalArt();

// The animal templates, in the order of the shuffle's pictures: "Cat", "Dog", "Bunny", "Chick",
// "Pig", "Frog". Each animal carries its picture, a trigger area that selects it, the roster's
// AnimalPrefab, its voice, an animator with the "voice" trigger and the kick reaction.
std::vector<Template> AnimalTemplates();
// The picture of each template (a sprite name), in the same order.
std::vector<std::string> AnimalPictures();

// A dropped coin: a gold disc with a trigger that the character collects it by.
Template CoinTemplate();
// The coin's picture, also used beside the wallet's label.
inline constexpr const char* kCoinSprite = "Coin";

#pragma once
// The emoji pictures shown in the bubbles over the animals and by the character's jump, drawn
// from the colour emoji font.
#include <vector>

#include "engine/render/Sprite.h"

void RegisterEmojiArt();
// The emoji sprites, in a fixed order (registered first when they are not yet).
std::vector<SpriteRef> EmojiSprites();

#pragma once
// Procedural art of the character's part of the world: the character, the field (see
// ArtField.h), the egg shop, the tutorial arrow and the joystick.
void RegisterCharacterArt();

// The size of the walkable ground, in world units, centred on the origin.
inline constexpr float kGroundSize = 16;

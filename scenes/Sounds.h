#pragma once
// The game's sounds, synthesised in code the first time each is asked for and shared afterwards.
// Names: "MusicSplash", "MusicMenu", "MusicGameplay" (seamless loops), "ClickNext", "ClickBack",
// "ShuffleTick", "ShuffleResult", "Coin", "BuyAnimal", "UnlockAnimal", "Footstep",
// "RecordStart", "RecordEnd".
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace Sounds {
// The clip so named; nullptr (and a warning) for a name that is not one of the above.
ClipRef Get(const std::string& name);
// Every name above.
const std::vector<std::string>& Names();
}  // namespace Sounds

#pragma once
// The sound manager every scene has: the three music sources (it plays the one of the scene it
// is in), the effects source and the effects.
class SoundManager;

SoundManager* BuildSoundManager();

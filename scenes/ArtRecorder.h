#pragma once
// Procedural art of the voice recorder panel: the card, the microphone, the recording light and
// the time bar.
void RegisterRecorderArt();

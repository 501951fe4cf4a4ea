#include "scenes/GameplayScene.h"

void BuildRecorder(GameplayScene&) {}

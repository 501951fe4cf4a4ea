#include "scenes/GameplayScene.h"

void BuildShop(GameplayScene&) {}

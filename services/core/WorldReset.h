#pragma once
// Stand-ins forget what is under way when the world is emptied (Engine::Reset): each registers
// its reset here once. Registering the same function again does nothing.
namespace services {
void OnWorldReset(void (*reset)());
}  // namespace services

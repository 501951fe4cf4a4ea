#pragma once
// Inside the second network's stand-in: its log, its worker thread and the run's generation,
// shared by its formats (start-up, full-screen ads, banner).
#include <cstdint>
#include <functional>

namespace services {
class ServiceLog;
}

namespace admob {
services::ServiceLog& Log();
// Runs `fn` on the SDK's worker thread, after the callbacks raised before it; returns at once.
void RaiseOnWorker(std::function<void()> fn);
// Answers belong to the generation they were asked in; MobileAds::Reset starts a new one.
uint64_t Generation();
bool Current(uint64_t generation);
}  // namespace admob

/*
 * Plays the start-up of the online services as the plan decides. InitializeAsync draws the outcome
 * at once, but the scheduler delivers it later through the state shared with the returned
 * operation. One process-wide State keeps the log and the initialized flag.
 */
#include "services/online/OnlineServices.h"

#include "engine/core/Engine.h"
#include "services/core/Plan.h"
#include "services/core/Scheduler.h"
#include "services/core/ServiceLog.h"

namespace online {
namespace {

constexpr const char* kService = "online";

struct State {
  services::ServiceLog log{"[online]"};
  bool initialized = false;
};

// Lives for the whole process; forgotten when the world is emptied.
State& S() {
  static State* s = [] {
    // Registered on first use of the state, so it happens once.
    Engine::OnReset(&OnlineServices::Reset);
    return new State;
  }();
  return *s;
}

}  // namespace

double AnswerDelay(const char* service, const char* subject, const services::Outcome& o) {
  if (o.kind == services::Outcome::Kind::Late) return o.late;
  return services::Plan::Get().FillDelay(service, {subject}, o);
}

AsyncOp<InitResult> OnlineServices::InitializeAsync() {
  AsyncOp<InitResult> op;
  S().log.Call("initialize");
  const services::Outcome o = services::Plan::Get().Next(kService, {"init"});
  if (o.kind == services::Outcome::Kind::Silent) {
    S().log.Call("no answer (plan: silent)");
    // This operation is never marked done, so a caller that waits for it needs its own time limit.
    return op;
  }
  InitResult r;
  r.ok = o.kind != services::Outcome::Kind::Fail;
  // The plan's message wins over its code; with neither, the text is "error -1".
  if (!r.ok) r.error = !o.message.empty() ? o.message : "error " + std::to_string(o.code.value_or(-1));
  services::Scheduler::Get().After(AnswerDelay(kService, "init", o), [shared = op.shared, r] {
    if (r.ok) S().log.Call("initialized");
    else S().log.Warning("initialization failed: " + r.error);
    // One success sticks: a later failed start-up does not clear the flag, only Reset does.
    S().initialized = S().initialized || r.ok;
    shared->result = r;
    shared->done = true;
  });
  return op;
}

bool OnlineServices::initialized() { return S().initialized; }
const std::vector<std::string>& OnlineServices::calls() { return S().log.calls(); }
void OnlineServices::Reset() {
  S().initialized = false;
  S().log.Clear();
}

}  // namespace online

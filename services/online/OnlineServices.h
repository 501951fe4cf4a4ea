#pragma once
// Stand-in for the online-services start-up that comes before the remote configuration.
// Asked with InitializeAsync(); the answer arrives at the start of a later frame. Plan section
// "online", subject "init": "fill" (after "delay" seconds, 1 unless set), "fail \"message\"" or
// "fail CODE" (the start-up fails with that error), "late S", "silent" (never answers).
#include <string>
#include <vector>

#include "engine/core/Routine.h"

namespace services {
struct Outcome;
}

namespace online {

// Seconds the plan holds an answer back: "late S" gives S, else the outcome's own delay, else
// the subject's or service's "delay", else 1.
double AnswerDelay(const char* service, const char* subject, const services::Outcome& o);

struct InitResult {
  bool ok = false;
  std::string error;  // why the start-up failed, as the service words it
};

class OnlineServices {
 public:
  static AsyncOp<InitResult> InitializeAsync();
  static bool initialized();
  static const std::vector<std::string>& calls();
  static void Reset();  // forgets the start-up and the record
};

}  // namespace online

#pragma once
// What the mediation stand-in's two files share: the one record of calls and answers, and how
// an error is written in it and made from the plan's outcome.
#include <string>

#include "services/core/Plan.h"
#include "services/core/ServiceLog.h"
#include "services/mediation/Mediation.h"

namespace mediation::detail {
services::ServiceLog& Record();  // "[mediation] ..."
// "NoFill (204): no ad to show"
std::string Describe(const ErrorInfo& e);
// The error a failed (or empty) outcome of the plan answers with.
ErrorInfo ErrorOf(const services::Outcome& o);
}  // namespace mediation::detail

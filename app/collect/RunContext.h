// The program's run context (core/RunContext.h) as the collection builds and uses it.
#pragma once

#include "collect/CollectPunches.h"
#include "core/RunContext.h"

#include <optional>

class ProgramObjects;

namespace collect {

// The download context of the current clock of `run` over `clock`.
CollectContext downloadContext(const RunContext& run, ClockOps& clock);

// Over the objects of `owner` (the settings, clock list, clock and modem objects), its data
// folder and `converter` (the program's binding, which must outlive the context); none while
// start-up has not created them all.
std::optional<RunContext> programContext(ProgramObjects& owner, Converter& converter);

}  // namespace collect

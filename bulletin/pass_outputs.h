#pragma once
// The output step of a pass: the work file, the summary and both bulletins' sections.

#include "driver/run_state.h"

namespace quill {

// How many ranked slots the bulletins walk: userCount when it is below topCount, else topCount.
float rowBound(const UserTally& tally, const RunParameters& parameters);

// Writes the pass's outputs in their fixed order of opens, writes and closes.
void writePassOutputs(RunState& run, PassKind pass);

}  // namespace quill

#pragma once
// The parameter screen: a heading and six labelled values from column 40 of rows 1 to 7.

#include "console/console.h"
#include "driver/run_parameters.h"

namespace quill {

void showRunParameters(Console& console, const RunParameters& parameters);

}  // namespace quill

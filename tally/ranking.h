#pragma once
// Orders the occupied slots best first: by files for "F", else by bytes; ties by bytes.

#include "tally/user_tally.h"

namespace quill {

// The order of repeated full sweeps of neighbour exchanges: descending key, then descending
// bytes, slots equal in both keeping their order.
void rankUsers(UserTally& tally, const Text& listByLetter);

}  // namespace quill

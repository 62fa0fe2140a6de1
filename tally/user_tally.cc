#include "tally/user_tally.h"

#include <cmath>

#include "textio/run_error.h"

namespace quill {

void startTally(UserTally& tally) {
  tally.userCount = 0;
  tally.recordCount = 0;
  tally.totalBytes = 0;
  tally.slotOfName.clear();
}

void tallyRecord(UserTally& tally, const Text& userName, float fileSize) {
  auto found = tally.slotOfName.find(userName);
  size_t slot;
  if (found != tally.slotOfName.end()) {
    slot = static_cast<size_t>(found->second);
  } else {
    int next = static_cast<int>(tally.userCount);
    if (next >= kTallySlots) raiseError(9);
    slot = static_cast<size_t>(next);
    tally.names[slot] = userName;
    tally.slotOfName.emplace(userName, next);
    tally.userCount = tally.userCount + 1.0f;
  }
  // Each sum is rounded to single as it is stored, like every count.
  tally.fileCounts[slot] = tally.fileCounts[slot] + 1.0f;
  tally.byteCounts[slot] = tally.byteCounts[slot] + fileSize;
  tally.recordCount = tally.recordCount + 1.0f;
}

std::int64_t addRounded(std::int64_t total, float value) {
  if (!std::isfinite(value) || std::fabs(value) >= 9223372036854775808.0f) raiseError(6);
  double whole = std::trunc(static_cast<double>(value));
  double fraction = static_cast<double>(value) - whole;  // exact: a single has few fraction bits
  std::int64_t sum;
  if (__builtin_add_overflow(total, static_cast<std::int64_t>(whole), &sum)) raiseError(6);
  int step = 0;
  if (fraction > 0.5 || (fraction == 0.5 && (sum & 1))) step = 1;
  if (fraction < -0.5 || (fraction == -0.5 && (sum & 1))) step = -1;
  if (__builtin_add_overflow(sum, step, &sum)) raiseError(6);
  return sum;
}

void finishTally(UserTally& tally) {
  std::int64_t total = 0;
  for (int slot = 0; slot < static_cast<int>(tally.userCount); ++slot)
    total = addRounded(total, tally.byteCounts[static_cast<size_t>(slot)]);
  tally.totalBytes = total;
}

void clearTally(UserTally& tally) {
  for (size_t slot = 0; slot < kTallySlots; ++slot) {
    tally.fileCounts[slot] = 0;
    tally.names[slot].clear();
    tally.byteCounts[slot] = 0;
  }
  tally.slotOfName.clear();
}

}  // namespace quill

#include "tally/user_tally.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "textio/run_error.h"

namespace quill {

void startTally(UserTally& tally) {
  clearTally(tally);
  tally.userCount = 0;
  tally.recordCount = 0;
  tally.fileTotal = 0;
  tally.totalBytes = 0;
}

std::size_t newUserSlot(UserTally& tally, std::string_view userName, const UserKey& key,
                        std::size_t freeEntry) {
  const std::size_t slot = addSlot(tally.slotOfName, tally.names, userName, key, freeEntry);
  tally.names.push_back(userName);
  tally.fileCounts.push_back(0);
  tally.byteCounts.push_back(0);
  tally.userCount = tally.userCount + 1.0f;
  return slot;
}

void raiseCountOverflow(const UserTally& tally, std::size_t slot) {
  RunError error(6, errorMessage(6));
  error.detail = "the byte count of " + Text(tally.names[slot]) + " is beyond the range of a count";
  throw error;
}

void noteRecordDate(UserTally& tally, std::string_view dateText) {
  if (!tally.firstDateTaken) {
    tally.firstDate = dateText;
    tally.firstDateTaken = true;
  }
  // Written over in place when both have the usual ten bytes, whether the date changed or
  // not: no compare to mispredict on a log whose dates come in any order.
  if (tally.lastDate.size() == 10 && dateText.size() == 10) {
    std::memcpy(tally.lastDate.data(), dateText.data(), 8);  // two stores, no call
    std::memcpy(tally.lastDate.data() + 8, dateText.data() + 8, 2);
  } else {
    tally.lastDate.assign(dateText);
  }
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
  // A run of counts that are all whole, at least 0 and below 2^40 (nearly every run) is
  // summed at once: whole numbers add up the same in any order, and the run's sum passes the
  // 64-bit range exactly when one of its steps would. Any other run goes one count at a time.
  constexpr std::size_t kRun = 256;
  const float* counts = tally.byteCounts.data();
  const std::size_t n = tally.byteCounts.size();
  std::int64_t total = 0;
  for (std::size_t at = 0; at < n; at += kRun) {
    const std::size_t end = std::min(n, at + kRun);
    std::int64_t sum = 0;
    bool whole = true;
    for (std::size_t i = at; i < end; ++i) {
      const float bytes = counts[i];
      const bool inRange = bytes >= 0.0f && bytes < 1099511627776.0f;
      const auto value = static_cast<std::int64_t>(inRange ? bytes : 0.0f);
      whole &= inRange && static_cast<float>(value) == bytes;
      sum += value;
    }
    if (!whole) {
      for (std::size_t i = at; i < end; ++i) total = addRounded(total, counts[i]);
    } else if (__builtin_add_overflow(total, sum, &total)) {
      raiseError(6);
    }
  }
  tally.totalBytes = total;
}

void clearTally(UserTally& tally) {
  tally.names.clear();
  tally.fileCounts.clear();
  tally.byteCounts.clear();
  clearIndex(tally.slotOfName);
}

}  // namespace quill

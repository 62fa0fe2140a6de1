#pragma once
// Files and bytes per user for one pass, in slots taken in order of first appearance.

#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "tally/day_counts.h"
#include "tally/name_column.h"
#include "tally/single_count.h"
#include "tally/user_index.h"
#include "textio/text_ops.h"

namespace quill {

struct UserTally {
  // Slot i (0-based here) of the three columns belongs to one user; there is a slot for
  // every distinct user of the pass, however many.
  NameColumn names;
  LargeTable<float> fileCounts;
  LargeTable<float> byteCounts;
  float userCount = 0;          // the count the bulletins show, rounded like every count
  float recordCount = 0;        // in-range records of the pass, as the display counts them
  std::int64_t fileTotal = 0;   // the same, exact: the pass's file total
  std::int64_t totalBytes = 0;  // exact sum of the byte counts, halves to even
  Text firstDate;               // the run's first in-range date, once firstDateTaken
  bool firstDateTaken = false;  // set at the run's first in-range record, never cleared
  Text lastDate;
  // Finds a name's slot without the linear search; the slots it gives are the same.
  UserIndex slotOfName;
  DayCounts* dayCounts = nullptr;  // the pass's files by day, when a page or export wants them

  std::size_t slotCount() const { return names.size(); }
};

// Zeroes the counters for a new pass; the dates stay.
void startTally(UserTally& tally);
// A new slot, with nothing counted, for a user the tally does not have (the name's userKey
// with it), entered at the index's free entry that findSlot gave.
std::size_t newUserSlot(UserTally& tally, std::string_view userName, const UserKey& key,
                        std::size_t freeEntry);
// The slot of a user, a new one for a new name.
inline std::size_t userSlot(UserTally& tally, std::string_view userName, const UserKey& key) {
  std::size_t slot = 0;
  if (findSlot(tally.slotOfName, tally.names, userName, key, slot)) return slot;
  return newUserSlot(tally, userName, key, slot);
}
// Error 6 for the slot whose byte count has gone beyond the range of a single.
[[noreturn]] void raiseCountOverflow(const UserTally& tally, std::size_t slot);
// Adds one in-range record to a user's slot, and not yet to the pass's counts; error 6 when
// the user's byte count goes beyond the range of a single. Each sum is rounded to single as it
// is stored, like every count.
inline void addToSlot(UserTally& tally, std::size_t slot, float fileSize) {
  tally.fileCounts[slot] = tally.fileCounts[slot] + 1.0f;
  tally.byteCounts[slot] = tally.byteCounts[slot] + fileSize;
  // A sum beyond the range of a single stays there, and the pass's total would fail on it:
  // the failure is this record's.
  if (!std::isfinite(tally.byteCounts[slot])) raiseCountOverflow(tally, slot);
}
// The pass's counts after n more in-range records, at once (the scan adds a batch's records
// to their slots first).
inline void countRecords(UserTally& tally, int n) {
  tally.recordCount = countAfter(tally.recordCount, n);
  tally.fileTotal += n;
}
// Both: one in-range record counted in its slot and in the pass.
inline void countInSlot(UserTally& tally, std::size_t slot, float fileSize) {
  addToSlot(tally, slot, fileSize);
  countRecords(tally, 1);
}
// Both at once: the record counted for its user.
inline void tallyRecord(UserTally& tally, std::string_view userName, float fileSize) {
  countInSlot(tally, userSlot(tally, userName, userKey(userName)), fileSize);
}
// Notes the date of an in-range record: the run's first such date stays first, the latest last.
void noteRecordDate(UserTally& tally, std::string_view dateText);
// Sums the occupied slots' byte counts into totalBytes; error 6 beyond the 64-bit range.
void finishTally(UserTally& tally);
// Frees every slot; the index keeps its capacity for the next pass.
void clearTally(UserTally& tally);

// The exact sum of a whole number and a single, rounded to a whole number, halves to even.
std::int64_t addRounded(std::int64_t total, float value);

}  // namespace quill

#pragma once
// Files and bytes per user for one pass, in slots taken in order of first appearance.

#include <array>
#include <cstdint>
#include <unordered_map>

#include "textio/text_ops.h"

namespace quill {

constexpr int kTallySlots = 1000;

struct UserTally {
  // Slot i (0-based here) of the three columns belongs to one user.
  std::array<Text, kTallySlots> names;
  std::array<float, kTallySlots> fileCounts{};
  std::array<float, kTallySlots> byteCounts{};
  float userCount = 0;          // slots below it are occupied
  float recordCount = 0;        // in-range records of the pass
  std::int64_t totalBytes = 0;  // exact sum of the byte counts, halves to even
  Text firstDate;
  Text lastDate;
  // Finds a name's slot without the linear search; the slots it gives are the same.
  std::unordered_map<Text, int> slotOfName;
};

// Zeroes the counters for a new pass; the columns and dates stay.
void startTally(UserTally& tally);
// Adds one in-range record to its user's slot (a new slot for a new name); error 9 when a
// 1001st distinct user needs one.
void tallyRecord(UserTally& tally, const Text& userName, float fileSize);
// Sums the occupied slots' byte counts into totalBytes; error 6 beyond the 64-bit range.
void finishTally(UserTally& tally);
// Frees every slot.
void clearTally(UserTally& tally);

// The exact sum of a whole number and a single, rounded to a whole number, halves to even.
std::int64_t addRounded(std::int64_t total, float value);

}  // namespace quill

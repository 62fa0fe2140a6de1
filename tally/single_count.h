#pragma once
// Counts of whole things kept as singles, as every count is.

namespace quill {

// A single-precision count of whole things after n more: what adding 1 n times gives. Below
// 2^24 every whole number is exact; at 2^24 adding 1 rounds back to it (to the even
// neighbour), so the count stays there.
inline float countAfter(float count, int n) {
  const float sum = count + static_cast<float>(n);
  return sum < 16777216.0f ? sum : 16777216.0f;
}

}  // namespace quill

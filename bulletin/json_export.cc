#include "bulletin/json_export.h"

#include "bulletin/pass_outputs.h"
#include "console/cp437_glyphs.h"
#include "textio/number_text.h"

namespace quill {

namespace {

const char* listingWord(Listing listing) {
  switch (listing) {
    case Listing::Listed:
      return "listed";
    case Listing::Excluded:
      return "excluded";
    case Listing::SysopRule:
      return "sysop rule";
    case Listing::BelowTheTop:
      // Leaves the switch for the final return, so that the function has a value on every path.
      break;
  }
  return "below the top";
}

std::string callers(const BulletinSettings& s, const UserTally& tally, PassKind pass) {
  const float bound = rowBound(tally, s);
  // Declared outside the loop because listingOf gets the same variable for each slot; the slots
  // must be visited once each, in ranked order.
  size_t ranks = 0;
  std::string out;
  for (size_t slot = 0; slot < tally.slotCount(); ++slot) {
    const Listing listing = listingOf(s, tally, pass, slot, bound, ranks);
    out += std::string(slot ? ",\n" : "\n") + "      {\"name\": " + jsonText(tally.names[slot]) +
           ", \"files\": " + jsonNumber(tally.fileCounts[slot]) +
           ", \"bytes\": " + jsonNumber(tally.byteCounts[slot]) + ", \"bulletin\": \"" +
           listingWord(listing) + "\"}";
  }
  return out.empty() ? "[]" : "[" + out + "\n    ]";
}

std::string days(const UserTally& tally) {
  std::string out;
  // A tally without day counts gives an empty array, so the key is present in either case.
  if (!tally.dayCounts) return "[]";
  const DayCounts& counts = *tally.dayCounts;
  for (size_t i = 0; i < counts.files.size(); ++i) {
    if (counts.files[i] == 0) continue;
    // Days without files are skipped, so the index cannot tell which entry is first. If only days
    // 3 and 7 have files, day 3 finds out empty and gets no comma, and day 7 gets one.
    out += std::string(out.empty() ? "\n" : ",\n") + "      {\"date\": \"" + isoDate(counts, i) +
           "\", \"files\": " + std::to_string(counts.files[i]) + "}";
  }
  return out.empty() ? "[]" : "[" + out + "\n    ]";
}

}  // namespace

std::string jsonText(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    const char32_t code = cp437CodePoint(byte);
    // Every control byte has a glyph of its own in code page 437 (0 is a blank): only the
    // quote and the backslash need escaping.
    if (code == U'"' || code == U'\\') out += '\\';
    out += cp437Utf8(byte);
  }
  return out + "\"";
}

std::string jsonNumber(float value) {
  Text text = workItemText(value);
  // JSON wants a digit before the point: .5 is 0.5, -.5 is -0.5.
  const size_t point = text[0] == '-' ? 1 : 0;
  if (point < text.size() && text[point] == '.') text.insert(point, "0");
  return text;
}

std::string jsonSection(const BulletinSettings& s, const UserTally& tally, PassKind pass) {
  const bool uploads = pass == PassKind::Uploads;
  const std::uint64_t undated = tally.dayCounts ? tally.dayCounts->undated : 0;
  // The two totals go through std::to_string, not jsonNumber, so they are not shortened to seven
  // significant digits as the callers' figures are.
  return std::string("  {\n    \"pass\": \"") + (uploads ? "uploads" : "downloads") +
         "\",\n    \"files\": " + std::to_string(tally.fileTotal) +
         ",\n    \"bytes\": " + std::to_string(tally.totalBytes) +
         ",\n    \"users\": " + jsonNumber(tally.userCount) +
         ",\n    \"firstDate\": " + jsonText(tally.firstDate) +
         ",\n    \"lastDate\": " + jsonText(tally.lastDate) +
         ",\n    \"callers\": " + callers(s, tally, pass) + ",\n    \"days\": " + days(tally) +
         ",\n    \"undatedFiles\": " + std::to_string(undated) + "\n  }";
}

std::string jsonDocument(const Text& bbsName, const Text& startDate, const Text& endDate,
                         const Text& rankedBy, const std::vector<std::string>& sections) {
  std::string out = "{\n  \"board\": " + jsonText(bbsName) +
                    ",\n  \"period\": {\"from\": " + jsonText(startDate) +
                    ", \"to\": " + jsonText(endDate) + "},\n  \"rankedBy\": " + jsonText(rankedBy) +
                    ",\n  \"sections\": [\n";
  // Sections are pasted in unchanged and must already be valid JSON objects. With two, only the
  // first is followed by a comma; with none, the array is empty and still valid.
  for (size_t i = 0; i < sections.size(); ++i)
    out += sections[i] + (i + 1 < sections.size() ? ",\n" : "\n");
  return out + "  ]\n}\n";
}

}  // namespace quill

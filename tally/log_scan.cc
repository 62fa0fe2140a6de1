#include "tally/log_scan.h"

#include <bit>
#include <cstdint>

#include "tally/progress_display.h"
#include "tally/ranking.h"
#include "tally/transfer_record.h"
#include "textio/field_reader.h"
#include "textio/file_handles.h"
#include "textio/record_cutter.h"
#include "textio/run_error.h"

namespace quill {

namespace {

// A log that is a pipe whose writer is slow: the screen shows what is counted so far.
bool showWhileLogWaits(void* console, int fd, int milliseconds) {
  return showWhileWaiting(*static_cast<Console*>(console), fd, milliseconds);
}

// The field reader's record, for one the cutter refuses: read into the same texts every time,
// so they keep their storage.
void readRecord(FileTable& files, TransferRecord& r) {
  readTextField(files, kInputHandle, r.fileName);
  r.fileSize = readNumberField(files, kInputHandle);
  readTextField(files, kInputHandle, r.userName);
  readTextField(files, kInputHandle, r.dateText);
  readTextField(files, kInputHandle, r.fifthField);
}

// A record whose date is known to be in range or not, and of the calendar's form or not; for
// one in range, its user's key and then its slot.
struct DatedRecord {
  RecordView record;
  DateFacts date;
  UserKey key;
  std::size_t slot = 0;
};

constexpr int kBatch = 16;
// Below this many callers the index, the slot keys and the counts stay in the nearest caches
// (about 300 KB), and finding each user at once costs less than asking for them ahead.
constexpr std::size_t kNearSlots = 8192;

// Records in log order, each listed as it is dated when its date is in range: the list is
// written every time and its length advanced by the test's result, so no branch depends on
// the dates (on a log whose dates come in any order, each such branch is a coin toss).
struct Batch {
  DatedRecord records[kBatch];
  int listed[kBatch];          // the places of the in-range records
  int n = 0, m = 0;            // records, and of them listed
  std::uint32_t oddDates = 0;  // bit i: record i's date is not of the calendar's form

  // Dates record i, which the cutter or the field reader has just filled, and lists it after
  // the `before` listed ones when it is in range: the new count of listed records. Bit i of
  // odd is set when its date is not of the calendar's form.
  int date(int i, int before, std::uint32_t& odd, const DateRange& range, Text& scratchKey) {
    DatedRecord& d = records[i];
    d.date = readDate(d.record.dateText, range, scratchKey);
    listed[before] = i;
    odd |= static_cast<std::uint32_t>(!d.date.calendar) << i;
    return before + (d.date.inRange ? 1 : 0);
  }
  // Cuts up to kBatch records from the read buffer, dating each.
  void cut(ReadBuffer& in, const DateRange& range, Text& scratchKey) {
    int i = 0, listedCount = 0;
    std::uint32_t odd = 0;
    CutBytes bytes = openCut(in);
    while (i < kBatch && cutRecord(bytes, records[i].record))
      listedCount = date(i++, listedCount, odd, range, scratchKey);
    closeCut(in, bytes);
    n = i;
    m = listedCount;
    oddDates = odd;
  }
  // The one record the field reader read.
  void readOne(const TransferRecord& exact, const DateRange& range, Text& scratchKey) {
    oddDates = 0;
    records[0].record = viewOf(exact);
    m = date(0, 0, oddDates, range, scratchKey);
    n = 1;
  }
  DatedRecord& listedRecord(int k) { return records[listed[k]]; }
};

// Counts a batch of records, in log order: every record for the report, and the listed ones,
// those in range, for the tally and the display, their slots found first.
struct RecordCounter {
  Console& console;
  ProgressDisplay& display;
  UserTally& tally;
  LogScanReport& report;
  bool visible;

  // The batch's names are in the read buffer, or else in the field reader's texts.
  void countBatch(Batch& b, bool buffered) {
    const std::uint64_t base = report.records;
    if (b.oddDates) {
      if (report.oddDates == 0)
        report.firstOddDateRecord =
            base + static_cast<std::uint64_t>(std::countr_zero(b.oddDates)) + 1;
      report.oddDates += static_cast<std::uint64_t>(std::popcount(b.oddDates));
    }
    report.records = base + static_cast<std::uint64_t>(b.n);
    // Only counting a record can fail (a byte count beyond a single's range), and only for a
    // record the field reader read: one the cutter takes has at most eight digits of size.
    // Such a record is a batch of its own, so the report then stands at that record, its date
    // is the latest, and the pass's counts do not have it.
    report.currentRecord = report.records;
    const int m = b.m;
    if (m == 0) return;
    // The run's first date, once; then the batch's last is the latest.
    if (!tally.firstDateTaken) noteRecordDate(tally, b.listedRecord(0).record.dateText);
    noteRecordDate(tally, b.listedRecord(m - 1).record.dateText);
    const float counted = tally.recordCount;
    auto keyOf = [buffered](std::string_view name) {
      return buffered ? userKeyOfBufferedName(name) : userKey(name);
    };
    // Each slot is found in log order, so new users get theirs in order, and takes its sums;
    // the pass's counts are added once, after: no chain of additions to one count through
    // memory from record to record.
    if (tally.slotCount() < kNearSlots) {
      for (int k = 0; k < m; ++k) {
        const RecordView& r = b.listedRecord(k).record;
        addToSlot(tally, userSlot(tally, r.userName, keyOf(r.userName)), r.fileSize);
      }
    } else {
      // Past the nearest caches: each listed record's index entry is asked for, then its slot
      // is found and its counts asked for, and only then is it counted, so that the fetches
      // from memory overlap. (A sweep asking for the slot keys between the first two waited
      // for the entries themselves, and cost more than it saved.)
      for (int k = 0; k < m; ++k) {
        DatedRecord& d = b.listedRecord(k);
        d.key = keyOf(d.record.userName);
        prefetchEntry(tally.slotOfName, d.key);
      }
      for (int k = 0; k < m; ++k) {
        DatedRecord& d = b.listedRecord(k);
        d.slot = userSlot(tally, d.record.userName, d.key);
        __builtin_prefetch(&tally.fileCounts[d.slot], 1);
        __builtin_prefetch(&tally.byteCounts[d.slot], 1);
      }
      for (int k = 0; k < m; ++k)
        addToSlot(tally, b.listedRecord(k).slot, b.listedRecord(k).record.fileSize);
    }
    countRecords(tally, m);
    if (tally.dayCounts)
      for (int k = 0; k < m; ++k) countDay(*tally.dayCounts, b.listedRecord(k).record.dateText);
    if (visible)
      showProgressBatch(display, console, counted, m,
                        [&b](int k) -> const RecordView& { return b.listedRecord(k).record; });
  }
};

// The record loop: every record of the log, and for those in range the display and the tally.
// Records of the common shape are cut as views of the read buffer, a batch at a time, each
// dated and listed as it is cut; the later stages run down the list. Any other record is read
// field by field; only then can the buffer move, so the display copies the latest record out
// of it first.
void scanRecords(FileTable& files, Console& console, ProgressDisplay& display,
                 const DateRange& range, UserTally& tally, LogScanReport& report) {
  Batch batch;
  TransferRecord exact;
  Text scratchKey;
  RecordCounter counter{console, display, tally, report, consoleVisible(console)};
  ReadBuffer& in = readBuffer(files, kInputHandle);
  for (;;) {
    batch.cut(in, range, scratchKey);
    counter.countBatch(batch, true);
    if (batch.n == kBatch) continue;
    keepProgressCopy(display);
    if (atEnd(files, kInputHandle)) return;
    report.currentRecord = report.records + 1;
    readRecord(files, exact);
    batch.readOne(exact, range, scratchKey);
    counter.countBatch(batch, false);
  }
}

}  // namespace

void openLog(FileTable& files, Console& console, const Text& logPath) {
  setColour(console, 7, 0);
  closeFile(files, kInputHandle);
  showNow(console);  // a log that is a pipe may keep the pass waiting: show the screen first
  openFile(files, logPath, kInputHandle, FileMode::Read);
}

void scanLog(FileTable& files, Console& console, PassKind pass, const Text& logPath,
             const DateRange& range, const Text& listByLetter, UserTally& tally,
             LogScanReport& report) {
  const std::string hostPath = openHandle(files, kInputHandle).path;
  startTally(tally);
  const bool uploads = pass == PassKind::Uploads;
  ProgressDisplay display;
  display.column = uploads ? 4 : 43;
  startProgress(display, console);
  setInputWait(files, kInputHandle, {showWhileLogWaits, &console});
  try {
    try {
      scanRecords(files, console, display, range, tally, report);
    } catch (RunError&) {
      endProgress(display, console);  // the help screen starts where the display ends
      report.notes = readNotes(files, kInputHandle);
      throw;
    }
    endProgress(display, console);
    checkUnchanged(files, kInputHandle);
    report.notes = readNotes(files, kInputHandle);
    closeFile(files, kInputHandle);
    try {
      finishTally(tally);
    } catch (RunError& error) {
      error.detail = "the byte total of the pass is beyond the 64-bit range";
      throw;
    }
  } catch (RunError& error) {
    noteErrorFile(error, logPath, hostPath);
    error.record = static_cast<long long>(report.currentRecord);
    throw;
  }
  rankUsers(tally, listByLetter);
}

}  // namespace quill

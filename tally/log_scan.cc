#include "tally/log_scan.h"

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

// Counts a batch of records, in log order: every record for the report, and the listed ones,
// those in range with their slots found, for the tally and the display.
struct RecordCounter {
  Console& console;
  ProgressDisplay& display;
  UserTally& tally;
  LogScanReport& report;
  bool visible;

  void countBatch(const DatedRecord* batch, int n, const int* listed, int m) {
    const std::uint64_t base = report.records;
    for (int i = 0; i < n; ++i)  // no branch on the dates' range
      if (!batch[i].date.calendar && report.oddDates++ == 0)
        report.firstOddDateRecord = base + static_cast<std::uint64_t>(i) + 1;
    report.records = base + static_cast<std::uint64_t>(n);
    // Only counting a record can fail (a byte count beyond a single's range), and only for a
    // record the field reader read: one the cutter takes has at most eight digits of size.
    // Such a record is a batch of its own, so the report then stands at that record, its date
    // is the latest, and the pass's counts do not have it.
    report.currentRecord = report.records;
    if (m == 0) return;
    noteRecordDate(tally, batch[listed[0]].record.dateText);
    if (m > 1) noteRecordDate(tally, batch[listed[m - 1]].record.dateText);
    const float counted = tally.recordCount;
    // The slots' sums, then the pass's counts once: no chain of additions to one count
    // through memory from record to record.
    for (int k = 0; k < m; ++k)
      addToSlot(tally, batch[listed[k]].slot, batch[listed[k]].record.fileSize);
    countRecords(tally, m);
    if (tally.dayCounts)
      for (int k = 0; k < m; ++k) countDay(*tally.dayCounts, batch[listed[k]].record.dateText);
    if (visible)
      for (int k = 0; k < m; ++k)
        showNextProgress(display, console, countAfter(counted, k + 1), batch[listed[k]].record);
  }
};

// The record loop: every record of the log, and for those in range the display and the tally.
// Records of the common shape are cut as views of the read buffer, a batch at a time, each
// dated as it is cut. The batch's in-range records are then listed without a branch on their
// dates (on a log whose dates come in any order, each such branch is a coin toss), and the
// later stages run down that list: on a board of many callers, each listed record's index
// entry is asked for, then its slot key, then its slot is found (in log order, so new users
// get theirs in order) and its counts asked for, and only then is it counted, so that the
// fetches from memory overlap; with fewer callers each slot is found at once. Any other record is
// read field by field; only then can the buffer move, so the display copies the latest record out
// of it first.
void scanRecords(FileTable& files, Console& console, ProgressDisplay& display,
                 const DateRange& range, UserTally& tally, LogScanReport& report) {
  DatedRecord batch[kBatch];
  int listed[kBatch];
  TransferRecord exact;
  Text scratchKey;
  RecordCounter counter{console, display, tally, report, consoleVisible(console)};
  ReadBuffer& in = readBuffer(files, kInputHandle);
  auto date = [&](DatedRecord& d) { d.date = readDate(d.record.dateText, range, scratchKey); };
  // The stages after the dates, for the records of batch[0] to batch[n - 1].
  auto countBatch = [&](int n) {
    int m = 0;
    for (int i = 0; i < n; ++i) {
      listed[m] = i;
      m += batch[i].date.inRange ? 1 : 0;
    }
    if (tally.slotCount() < kNearSlots) {
      for (int k = 0; k < m; ++k) {
        DatedRecord& d = batch[listed[k]];
        d.slot = userSlot(tally, d.record.userName, userKey(d.record.userName));
      }
    } else {
      for (int k = 0; k < m; ++k) {
        DatedRecord& d = batch[listed[k]];
        d.key = userKey(d.record.userName);
        prefetchEntry(tally.slotOfName, d.key);
      }
      for (int k = 0; k < m; ++k) prefetchSlotKey(tally.slotOfName, batch[listed[k]].key);
      for (int k = 0; k < m; ++k) {
        DatedRecord& d = batch[listed[k]];
        d.slot = userSlot(tally, d.record.userName, d.key);
        __builtin_prefetch(&tally.fileCounts[d.slot], 1);
        __builtin_prefetch(&tally.byteCounts[d.slot], 1);
      }
    }
    counter.countBatch(batch, n, listed, m);
  };
  for (;;) {
    int cut = 0;
    while (cut < kBatch && cutRecord(in, batch[cut].record)) date(batch[cut++]);
    countBatch(cut);
    if (cut == kBatch) continue;
    keepProgressCopy(display);
    if (atEnd(files, kInputHandle)) return;
    report.currentRecord = report.records + 1;
    readRecord(files, exact);
    batch[0].record = viewOf(exact);
    date(batch[0]);
    countBatch(1);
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

/*
 * Turns what the readers noticed into warning lines in the diagnostics, opening no file and
 * leaving the values as they are. Both entry points first share the check of how the file was
 * read, then add their own. The parameter checks need the keys and notes that readRunParameters
 * has completed, while a log's report may cover only part of a scan, because runPass also passes
 * it on after a failure.
 */
#include "driver/run_warnings.h"

#include "tally/day_counts.h"
#include "textio/number_text.h"

namespace quill {

namespace {

// firstWhat names the item that took in the mark's bytes, as the mark is not skipped.
void warnAboutReading(Diagnostics& d, const Text& name, const ReadNotes& notes,
                      const char* firstWhat) {
  if (notes.byteOrderMark)
    addWarning(d, name + ": starts with a UTF-8 byte-order mark, read as part of " + firstWhat);
  // A negative offset means no such byte was met. One that is the file's last byte cuts nothing
  // off, so it gives no warning.
  if (notes.markOffset >= 0 && notes.bytesAfterMark > 0)
    addWarning(d, name + ": a byte 26 at offset " + std::to_string(notes.markOffset) +
                      " ends its data; the " + std::to_string(notes.bytesAfterMark) +
                      " bytes after it were not read");
}

// In file order and indexed by value number less one: value 5 is kValueNames[4], the top count.
constexpr const char* kValueNames[] = {"the board name",     "the bulletin name", "the upload log",
                                       "the download log",   "the top count",     "the ranking key",
                                       "the Y/N sysop flag", "the start date",    "the end date"};

// A value read from another line than its own: every value after it is read from the wrong
// line too, and the run goes on with what it read.
void warnAboutLines(Diagnostics& d, const Text& file, const ParameterNotes& notes) {
  const std::string line = "line " + std::to_string(notes.misplacedLine);
  if (notes.misplacedValue > 0)
    addWarning(d, file + ": value " + std::to_string(notes.misplacedValue) + " (" +
                      kValueNames[notes.misplacedValue - 1] + ") is read from " + line +
                      ", not line " + std::to_string(notes.misplacedValue) +
                      ": each of the nine values goes on a line of its own");
  else if (notes.extraLine == 9)
    addWarning(d, file + ": line 9 holds more than the end date; the rest is not read");
  else if (notes.extraLine > 9)
    addWarning(d, file + ": line " + std::to_string(notes.extraLine) +
                      " holds a value after the nine; it is not read");
}

// A date of the file that has the MM-DD-YYYY shape but names no day (02-30, 04-31, 02-29 of a
// common year).
bool noSuchDay(const Text& date) {
  // Only the success of the conversion matters; the day number itself is dropped.
  long day = 0;
  return !dayNumber(date, day);
}

}  // namespace

void warnAboutParameters(Diagnostics& d, const RunParameters& p, const ParameterNotes& notes) {
  const Text file = p.fileName;
  warnAboutReading(d, file, notes.reading, "the board name");
  warnAboutLines(d, file, notes);
  bool startDate = isCalendarDate(p.startDate), endDate = isCalendarDate(p.endDate);
  if (!startDate) addWarning(d, file + ": the start date '" + p.startDate + "' is not MM-DD-YYYY");
  if (!endDate) addWarning(d, file + ": the end date '" + p.endDate + "' is not MM-DD-YYYY");
  // The shape is tested first, so a malformed date gets the warning above and not this one as
  // well.
  if (startDate && !notes.startFromOption && noSuchDay(p.startDate))
    addWarning(d, file + ": the start date " + p.startDate + " is no day of the calendar");
  if (endDate && !notes.endFromOption && noSuchDay(p.endDate))
    addWarning(d, file + ": the end date " + p.endDate + " is no day of the calendar");
  // Compares the keys because the dates as written sort by month: 12-31-1993 would come after
  // 01-01-1994. Equal keys are a range of one day and pass. Without both shapes right, the order
  // would mean nothing.
  if (startDate && endDate && compareText(p.startKey, p.endKey) == Order::Greater) {
    // Each date named by where it came from: the file, or the option that replaced it.
    if (!notes.startFromOption && !notes.endFromOption)
      addWarning(d, file + ": the start date " + p.startDate + " is after the end date " +
                        p.endDate + ", so no record is in range");
    else
      addWarning(d, "the start date " + p.startDate + " (" +
                        (notes.startFromOption ? Text("--from") : file) +
                        ") is after the end date " + p.endDate + " (" +
                        (notes.endFromOption ? Text("--to") : file) +
                        "), so no record is in range");
  }
  // The count is a float, so 0.5 is warned about just as 0 or a negative count is, while 1 is not.
  if (p.topCount < 1)
    addWarning(d, file + ": the top count " + workItemText(p.topCount) +
                      " is below 1, so the bulletins list no caller");
}

void warnAboutLog(Diagnostics& d, const Text& logName, const LogScanReport& report) {
  warnAboutReading(d, logName, report.notes, "the first record");
  // One line covers the whole log however many dates are odd: 3 of 200 records with the first at
  // 17 gives those three numbers. The first record's number is used only when there is one.
  if (report.oddDates > 0)
    addWarning(d, logName + ": " + std::to_string(report.oddDates) + " of " +
                      std::to_string(report.records) +
                      " records have a date that is not MM-DD-YYYY, the first of them record " +
                      std::to_string(report.firstOddDateRecord));
}

}  // namespace quill

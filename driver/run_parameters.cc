/*
 * Reads the nine values through the one input handle, noting on the way where each starts, then
 * derives the ranking word and date keys that later steps use. The options' dates go in between
 * the two, so the keys follow them. Once that is done, dateRange and bulletinSettings only
 * repackage the filled parameters.
 */
#include "driver/run_parameters.h"

#include "textio/field_reader.h"
#include "textio/file_handles.h"
#include "textio/run_error.h"

namespace quill {

namespace {

// Notes the first value that does not start on its own line (value i on line i).
void noteLine(FileTable& files, int value, ParameterNotes& notes) {
  std::uint64_t line = lineOfNextByte(files, kInputHandle);
  if (notes.misplacedValue == 0 && line != static_cast<std::uint64_t>(value)) {
    notes.misplacedValue = value;
    notes.misplacedLine = line;
  }
}

void readValues(FileTable& files, RunParameters& p, ParameterNotes& notes) {
  Text* texts[] = {&p.bbsName,      &p.bulletinName, &p.uploadLogPath, &p.downloadLogPath,
                   &p.listByLetter, &p.sysopFlag,    &p.startDate,     &p.endDate};
  // The count is not in texts, so text falls a further step behind after it: value 4 fills
  // texts[3], value 6 fills texts[4].
  for (int value = 1, text = 0; value <= 9; ++value) {
    noteLine(files, value, notes);
    if (value == 5)
      p.topCount = readNumberField(files, kInputHandle);
    else
      readTextField(files, kInputHandle, *texts[text++]);
  }
}

// After nine values in place: the first line that holds anything more. Only a regular file is
// looked at, and only its blanks and line ends are passed: a pipe's writer is not waited for.
std::uint64_t lineHoldingMore(FileTable& files) {
  OpenFile& file = openHandle(files, kInputHandle);
  if (file.input->readLimit < 0) return 0;
  // The cap bounds the work on a long blank tail: after 65536 blanks the file counts as holding
  // nothing more.
  for (int passed = 0; passed < 65536; ++passed) {
    int c = peekByte(file.input->buffer);
    if (c < 0) return 0;
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return lineOfNextByte(files, kInputHandle);
    skipByte(file.input->buffer);
  }
  return 0;
}

}  // namespace

Text parameterFileName(const RunOptions& options) {
  return options.parameterFile.empty() ? Text(kParameterFileName) : options.parameterFile;
}

ParameterNotes readRunParameters(FileTable& files, RunParameters& p, const RunOptions& options) {
  closeFile(files, kInputHandle);
  p.fileName = parameterFileName(options);
  if (options.parameterFile.empty())
    openFile(files, kParameterFileName, kInputHandle, FileMode::Read);
  else
    openHostFile(files, p.fileName, options.parameterFile, kInputHandle, FileMode::Read);
  countLines(files, kInputHandle);
  ParameterNotes notes;
  readValues(files, p, notes);
  notes.reading = readNotes(files, kInputHandle);
  // With a value out of place, leftover text is likely the same mistake, so it is not looked for.
  if (notes.misplacedValue == 0) notes.extraLine = lineHoldingMore(files);
  closeFile(files, kInputHandle);

  // Must precede the dateKey calls below, or the range would still be the file's.
  if (options.startDate) p.startDate = *options.startDate;
  if (options.endDate) p.endDate = *options.endDate;
  notes.startFromOption = options.startDate.has_value();
  notes.endFromOption = options.endDate.has_value();
  // Any text starting with a small f becomes the bare letter, so "files" turns into "F".
  if (!p.listByLetter.empty() && p.listByLetter[0] == 'f') p.listByLetter = "F";
  p.listByWord = p.listByLetter == "B" ? "Bytes" : "Files";
  p.startKey = dateKey(p.startDate);
  p.endKey = dateKey(p.endDate);
  return notes;
}

DateRange dateRange(const RunParameters& p) { return makeDateRange(p.startKey, p.endKey); }

BulletinSettings bulletinSettings(const RunParameters& p, const RunOptions& options) {
  // Filled by position, so the order must match the fields of BulletinSettings.
  BulletinSettings s{p.bbsName, p.bulletinName, p.topCount, p.listByWord, p.sysopFlag, {}, {}};
  for (const Text& name : options.excludedNames) s.excluded.push_back(excludedKey(name));
  s.workFolder = options.workFolder;
  return s;
}

}  // namespace quill

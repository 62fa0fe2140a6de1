#include "textio/field_reader.h"

#include "textio/number_field.h"
#include "textio/run_error.h"
#include "textio/stop_scan.h"

namespace quill {

namespace {

// Appends to t the bytes up to the next one in stops, across buffer refills: the plain middle
// of a field is copied in one piece. Error 5 when t would pass 32,767 bytes.
void appendUntil(OpenFile& f, Text& t, const StopSet& stops) {
  for (;;) {
    if (f.pos == f.len && (f.endOfData || !refillBuffer(f))) return;
    size_t i = findStop(f.buffer.data(), f.pos, f.len, stops);
    if (t.size() + (i - f.pos) > static_cast<size_t>(kMaxTextLength)) {
      f.pos += static_cast<size_t>(kMaxTextLength) - t.size() + 1;
      raiseFileError(5, f);
    }
    t.append(reinterpret_cast<const char*>(f.buffer.data() + f.pos), i - f.pos);
    f.pos = i;
    if (i < f.len) return;
  }
}

void skipBlanks(OpenFile& f) {
  while (peekByte(f) == ' ') skipByte(f);
}

// After a quoted text or a number: blanks, then a comma, or a carriage return with the
// line feed that follows it; anything else is left for the next field.
void finishField(OpenFile& f) {
  skipBlanks(f);
  int c = peekByte(f);
  if (c == ',') {
    skipByte(f);
  } else if (c == '\r') {
    skipByte(f);
    if (peekByte(f) == '\n') skipByte(f);
  }
}

void append(OpenFile& f, Text& t, int c) {
  if (t.size() >= static_cast<size_t>(kMaxTextLength)) raiseFileError(5, f);
  t += static_cast<char>(c);
}

void readQuoted(OpenFile& f, Text& t) {
  for (;;) {
    appendUntil(f, t, kQuotedStops);
    int c = peekByte(f);
    if (c < 0) return;  // end of data before the closing quote ends the field
    skipByte(f);
    if (c == '"') {
      finishField(f);
      return;
    }
  }
}

// Collects to a comma or carriage return. Line feeds (and a carriage return right after one)
// and bytes 0 are dropped; leading blanks and tabs and trailing blanks are not kept. A text
// that then starts with a quote is the part up to the next quote.
void readUnquoted(OpenFile& f, Text& t) {
  size_t trailingBlanks = 0;
  bool started = false, quoted = false, closed = false;
  for (;;) {
    if (started && !quoted && trailingBlanks == 0) appendUntil(f, t, kUnquotedStops);
    int c = peekByte(f);
    if (c < 0) break;
    skipByte(f);
    if (c == ',') break;
    if (c == '\r') {
      if (peekByte(f) == '\n') skipByte(f);
      break;
    }
    if (c == '\n') {
      if (peekByte(f) == '\r') skipByte(f);
      continue;
    }
    if (c == 0 || closed) continue;
    if (!started) {
      if (c == ' ' || c == '\t') continue;
      started = true;
      if (c == '"') {
        quoted = true;
        continue;
      }
    }
    if (quoted && c == '"') {
      closed = true;
      t.append(trailingBlanks, ' ');
      trailingBlanks = 0;
      continue;
    }
    if (c == ' ') {
      ++trailingBlanks;
      continue;
    }
    if (trailingBlanks) {
      if (t.size() + trailingBlanks > static_cast<size_t>(kMaxTextLength)) raiseFileError(5, f);
      t.append(trailingBlanks, ' ');
      trailingBlanks = 0;
    }
    append(f, t, c);
  }
}

}  // namespace

void readTextField(FileTable& files, int handle, Text& field) {
  OpenFile& f = readHandle(files, handle);
  field.clear();
  skipBlanks(f);
  int c = peekByte(f);
  if (c < 0) raiseFileError(62, f);
  if (c == '"') {
    skipByte(f);
    readQuoted(f, field);
  } else {
    readUnquoted(f, field);
  }
}

Text readTextField(FileTable& files, int handle) {
  Text field;
  readTextField(files, handle, field);
  return field;
}

float readNumberField(FileTable& files, int handle) {
  OpenFile& f = readHandle(files, handle);
  skipBlanks(f);
  if (peekByte(f) < 0) raiseFileError(62, f);
  Text t;
  for (;;) {
    appendUntil(f, t, kNumberStops);
    int c = peekByte(f);
    if (c < 0 || c == ' ' || c == ',' || c == '\r') break;
    skipByte(f);
    if (c == '\n') {
      append(f, t, c);
      if (peekByte(f) == '\r') skipByte(f);
    }
  }
  finishField(f);
  try {
    return numberFromField(t);
  } catch (RunError& error) {
    noteErrorFile(error, f.name, f.path);
    throw;
  }
}

bool atEnd(FileTable& files, int handle) {
  OpenFile& f = openHandle(files, handle);
  if (f.mode != FileMode::Read) raiseFileError(54, f);
  return peekByte(f) < 0;
}

}  // namespace quill

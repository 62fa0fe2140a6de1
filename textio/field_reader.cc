#include "textio/field_reader.h"

#include "textio/number_field.h"
#include "textio/read_buffer.h"
#include "textio/run_error.h"

namespace quill {

namespace {

constexpr size_t kMaxLength = static_cast<size_t>(kMaxTextLength);

// Appends to t the bytes up to the next one in stops, across buffer refills: the plain middle
// of a field is copied in one piece. Error 5 when t would pass 32,767 bytes.
void appendUntil(ReadBuffer& in, Text& t, const StopSet& stops) {
  while (fillBuffer(in)) {
    const size_t n = bytesBeforeStop(in, stops);
    if (t.size() + n > kMaxLength) {
      takeBytes(in, kMaxLength - t.size() + 1);
      raiseReadError(5, in);
    }
    t.append(reinterpret_cast<const char*>(unreadBytes(in)), n);
    takeBytes(in, n);
    if (unreadCount(in) > 0) return;  // at a stop
  }
}

void append(ReadBuffer& in, Text& t, int c) {
  if (t.size() >= kMaxLength) raiseReadError(5, in);
  t += static_cast<char>(c);
}

// Blanks held back from the end of a text, now followed by more of it.
void appendBlanks(ReadBuffer& in, Text& t, size_t blanks) {
  if (blanks == 0) return;
  if (t.size() + blanks > kMaxLength) raiseReadError(5, in);
  t.append(blanks, ' ');
}

void skipBlanks(ReadBuffer& in) {
  while (peekByte(in) == ' ') skipByte(in);
}

// After a quoted text or a number: blanks, then a comma, or a carriage return with the
// line feed that follows it; anything else is left for the next field.
void finishField(ReadBuffer& in) {
  skipBlanks(in);
  int c = peekByte(in);
  if (c == ',') {
    skipByte(in);
  } else if (c == '\r') {
    skipByte(in);
    if (peekByte(in) == '\n') skipByte(in);
  }
}

void readQuoted(ReadBuffer& in, Text& t) {
  for (;;) {
    appendUntil(in, t, kQuotedStops);
    int c = peekByte(in);
    if (c < 0) return;  // end of data before the closing quote ends the field
    skipByte(in);
    if (c == '"') {
      finishField(in);
      return;
    }
  }
}

// An unquoted field ends at the end of the data, or at a comma or a carriage return (with the
// line feed after it), which it takes: true when c, the next byte, is such an end.
bool endOfUnquoted(ReadBuffer& in, int c) {
  if (c < 0) return true;
  if (c == ',') {
    skipByte(in);
    return true;
  }
  if (c == '\r') {
    skipByte(in);
    if (peekByte(in) == '\n') skipByte(in);
    return true;
  }
  return false;
}

// An unquoted field drops its line feeds (each with a carriage return right after it) and
// bytes 0 wherever they stand: true when c, the next byte, is one, which is then taken.
bool droppedByte(ReadBuffer& in, int c) {
  if (c == '\n') {
    skipByte(in);
    if (peekByte(in) == '\r') skipByte(in);
    return true;
  }
  if (c == 0) {
    skipByte(in);
    return true;
  }
  return false;
}

// Collects an unquoted field's text to its end, without the blanks just before the end; with
// toQuote, to a quote instead when one comes first, keeping the blanks before it. True when
// the quote ended it (and is taken).
bool collectTrimmed(ReadBuffer& in, Text& t, bool toQuote) {
  size_t blanks = 0;
  for (;;) {
    if (!toQuote && blanks == 0) appendUntil(in, t, kUnquotedStops);
    const int c = peekByte(in);
    if (endOfUnquoted(in, c)) return false;
    if (droppedByte(in, c)) continue;
    skipByte(in);
    if (toQuote && c == '"') {
      appendBlanks(in, t, blanks);
      return true;
    }
    if (c == ' ') {
      ++blanks;
      continue;
    }
    appendBlanks(in, t, blanks);
    blanks = 0;
    append(in, t, c);
  }
}

// An unquoted field, in three phases: the blanks and tabs before its text are passed; a text
// that then starts with a quote is the part up to the next quote, and the rest of the field
// is passed; any other text is collected to the field's end, trailing blanks not kept.
void readUnquoted(ReadBuffer& in, Text& t) {
  int c;
  for (;;) {
    c = peekByte(in);
    if (endOfUnquoted(in, c)) return;
    if (droppedByte(in, c)) continue;
    if (c != ' ' && c != '\t') break;
    skipByte(in);
  }
  if (c != '"') {
    collectTrimmed(in, t, false);
    return;
  }
  skipByte(in);
  if (!collectTrimmed(in, t, true)) return;
  for (;;) {
    c = peekByte(in);
    if (endOfUnquoted(in, c)) return;
    if (!droppedByte(in, c)) skipByte(in);
  }
}

}  // namespace

void readTextField(FileTable& files, int handle, Text& field) {
  ReadBuffer& in = readBuffer(files, handle);
  field.clear();
  skipBlanks(in);
  int c = peekByte(in);
  if (c < 0) raiseReadError(62, in);
  if (c == '"') {
    skipByte(in);
    readQuoted(in, field);
  } else {
    readUnquoted(in, field);
  }
}

Text readTextField(FileTable& files, int handle) {
  Text field;
  readTextField(files, handle, field);
  return field;
}

float readNumberField(FileTable& files, int handle) {
  ReadBuffer& in = readBuffer(files, handle);
  skipBlanks(in);
  if (peekByte(in) < 0) raiseReadError(62, in);
  Text t;
  for (;;) {
    appendUntil(in, t, kNumberStops);
    int c = peekByte(in);
    if (c < 0 || c == ' ' || c == ',' || c == '\r') break;
    skipByte(in);
    if (c == '\n') {
      append(in, t, c);
      if (peekByte(in) == '\r') skipByte(in);
    }
  }
  finishField(in);
  try {
    return numberFromField(t);
  } catch (RunError& error) {
    noteReadFile(error, in);
    throw;
  }
}

bool atEnd(FileTable& files, int handle) {
  OpenFile& f = openHandle(files, handle);
  if (f.mode != FileMode::Read) raiseFileError(54, f);
  return peekByte(f.input->buffer) < 0;
}

}  // namespace quill

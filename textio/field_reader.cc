#include "textio/field_reader.h"

#include "textio/number_field.h"
#include "textio/run_error.h"

namespace quill {

namespace {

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

void append(Text& t, int c) {
  if (t.size() >= static_cast<size_t>(kMaxTextLength)) raiseError(5);
  t += static_cast<char>(c);
}

Text readQuoted(OpenFile& f) {
  Text t;
  for (int c; (c = peekByte(f)) >= 0;) {
    skipByte(f);
    if (c == '"') {
      finishField(f);
      return t;
    }
    if (c != 0) append(t, c);
  }
  return t;  // end of data before the closing quote ends the field
}

// Collects to a comma or carriage return. Line feeds (and a carriage return right after one)
// and bytes 0 are dropped; leading blanks and tabs and trailing blanks are not kept. A text
// that then starts with a quote is the part up to the next quote.
Text readUnquoted(OpenFile& f) {
  Text t;
  size_t trailingBlanks = 0;
  bool started = false, quoted = false, closed = false;
  for (int c; (c = peekByte(f)) >= 0;) {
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
      if (t.size() + trailingBlanks > static_cast<size_t>(kMaxTextLength)) raiseError(5);
      t.append(trailingBlanks, ' ');
      trailingBlanks = 0;
    }
    append(t, c);
  }
  return t;
}

}  // namespace

Text readTextField(FileTable& files, int handle) {
  OpenFile& f = readHandle(files, handle);
  skipBlanks(f);
  int c = peekByte(f);
  if (c < 0) raiseError(62);
  if (c == '"') {
    skipByte(f);
    return readQuoted(f);
  }
  return readUnquoted(f);
}

float readNumberField(FileTable& files, int handle) {
  OpenFile& f = readHandle(files, handle);
  skipBlanks(f);
  if (peekByte(f) < 0) raiseError(62);
  Text t;
  for (int c; (c = peekByte(f)) >= 0 && c != ' ' && c != ',' && c != '\r';) {
    skipByte(f);
    if (c == 0) continue;
    append(t, c);
    if (c == '\n' && peekByte(f) == '\r') skipByte(f);
  }
  finishField(f);
  return numberFromField(t);
}

bool atEnd(FileTable& files, int handle) {
  if (handle < 1 || handle > 255 || !files.handles[static_cast<size_t>(handle)]) raiseError(52);
  OpenFile& f = *files.handles[static_cast<size_t>(handle)];
  if (f.mode != FileMode::Read) raiseError(54);
  return peekByte(f) < 0;
}

}  // namespace quill

#include "console/console.h"

#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/redirected_stream.h"
#include "console/terminal_session.h"
#include "textio/number_text.h"

namespace quill {

namespace {

constexpr auto kRecordLineInterval = std::chrono::milliseconds(100);

bool isNullDevice(int fd) {
  struct stat out, null;
  return fstat(fd, &out) == 0 && S_ISCHR(out.st_mode) && stat("/dev/null", &null) == 0 &&
         out.st_rdev == null.st_rdev;
}

// A terminal that cannot place a cursor gets the stream instead of a painted screen.
bool cursorlessTerminal() {
  const char* term = std::getenv("TERM");
  return term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0;
}

// A redirected console keeps only its stream: nothing ever shows its cells.
void writeItem(Console& console, const Text& text) {
  if (console.kind == ConsoleKind::Discard) return;
  if (console.kind == ConsoleKind::Stream) {
    streamItem(console, text.data(), text.size());
    return;
  }
  writeCellItem(console.screen, text.data(), text.size());
  paintIfDue(console);
}

}  // namespace

Charset localeCharset() {
  // Asked and given back at once: the rest of the run keeps the C locale's rules for bytes.
  std::string previous = setlocale(LC_CTYPE, nullptr);
  Charset found = Charset::Ascii;
  if (setlocale(LC_CTYPE, "")) {
    std::string codeset = nl_langinfo(CODESET);
    for (char& c : codeset) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (codeset == "utf-8" || codeset == "utf8") found = Charset::Utf8;
  }
  setlocale(LC_CTYPE, previous.c_str());
  return found;
}

void openConsole(Console& console, bool quiet, std::optional<Charset> charset) {
  signal(SIGPIPE, SIG_IGN);  // a closed pipe on standard output must not end the run
  const bool terminal = isatty(console.outputFd);
  if (terminal) console.charset = charset ? *charset : localeCharset();
  console.streamGlyphs = terminal && cursorlessTerminal();
  console.kind = quiet                            ? ConsoleKind::Discard
                 : console.streamGlyphs           ? ConsoleKind::Stream
                 : terminal                       ? ConsoleKind::Terminal
                 : isNullDevice(console.outputFd) ? ConsoleKind::Discard
                                                  : ConsoleKind::Stream;
  if (console.kind == ConsoleKind::Terminal) startTerminalSession(console);
}

void finishConsole(Console& console) {
  if (console.kind == ConsoleKind::Terminal) endTerminalSession(console);
  flushOutput(console);
}

void discardConsole(Console& console) {
  console.pendingSize = 0;
  console.kind = ConsoleKind::Discard;
}

void keepDisplay(Console& console, KeptDisplay display) { console.kept = display; }

void forgetKeptDisplay(Console& console) { console.kept = {}; }

void writeKeptDisplay(Console& console) {
  if (!console.kept.write || console.holding > 0) return;
  ++console.holding;  // a frame shows what the display writes all written, or none of it
  console.kept.write(console.kept.owner, console, console.streamGlyphs);
  --console.holding;
}

void updateKeptDisplay(Console& console) {
  switch (console.kind) {
    case ConsoleKind::Terminal:
      paintIfDue(console);
      return;
    case ConsoleKind::Stream:
      if (console.streamGlyphs) {
        // A person reads this: about ten records a second are enough, and cost nothing. The
        // clock costs more than a record, so it is read once every 64 records (which come a
        // read buffer at a time, within microseconds of each other).
        if (console.recordsUntilClock-- > 0) return;
        console.recordsUntilClock = 63;
        const auto now = std::chrono::steady_clock::now();
        if (now < console.nextRecordLine) return;
        console.nextRecordLine = now + kRecordLineInterval;
      }
      writeKeptDisplay(console);
      return;
    case ConsoleKind::Model:
    case ConsoleKind::Discard:
      return;
  }
}

void showNow(Console& console) {
  writeKeptDisplay(console);
  if (console.kind == ConsoleKind::Terminal) paintFrameNow(console);
  flushOutput(console);
}

bool showWhileWaiting(Console& console, int inputFd, int milliseconds) {
  writeKeptDisplay(console);
  if (console.kind == ConsoleKind::Terminal)
    return showWhileWaitingFor(console, inputFd, milliseconds);
  flushOutput(console);
  pollfd ready{inputFd, POLLIN, 0};
  return poll(&ready, 1, milliseconds) > 0;
}

void clearScreen(Console& console) {
  clearCells(console.screen);
  paintIfDue(console);
}

void setColour(Console& console, int foreground, int background) {
  setCellColour(console.screen, foreground, background);
}

void placeCursor(Console& console, int row, int column) {
  placeCellCursor(console.screen, row, column);
}

void putText(Console& console, const Text& text) { writeItem(console, text); }

void putNumber(Console& console, float value) { writeItem(console, printedNumber(value)); }

void putNumber(Console& console, std::int64_t value) { writeItem(console, printedNumber(value)); }

void endLine(Console& console) {
  if (console.kind == ConsoleKind::Discard) return;
  if (console.kind == ConsoleKind::Stream) {
    streamEndLine(console);
    return;
  }
  endCellLine(console.screen);
  paintIfDue(console);
}

}  // namespace quill

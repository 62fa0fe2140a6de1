#pragma once
// The console on a terminal: frames at about 30 a second that never hold up the count, the
// window's size, keyboard echo off, and the terminal given back on every way out: the end,
// Ctrl-C, TERM, HUP, QUIT and Ctrl-Z (taken again, and repainted, on the way back).

#include <signal.h>

namespace quill {

struct Console;

// Set by the frame timer's handler when a frame is due; cleared as the frame is painted.
extern volatile sig_atomic_t framePending;

// What a terminal session holds between its start and its end.
struct TerminalSession {
  bool active = false;
  // quill's own descriptor on the terminal, opened on its device name so that its non-blocking
  // mode is not shared with the shell through standard output; -1 when it could not be
  // opened, and frames then go to the output descriptor with blocking writes.
  int linkFd = -1;
  int outputFd = 1;  // the console's output: the terminal's modes and size are read there
};

// Opens the session's descriptor, starts the frame timer and the signal handlers, reads the
// window size, switches echo off.
void startTerminalSession(Console& console);
// Stops the timer, paints the last frame waiting until the terminal has taken it all, resets
// the attributes, gives back the terminal's modes and every signal's handling, and closes the
// session's descriptor.
void endTerminalSession(Console& console);
// Sends what the terminal lacks, as much as it takes without waiting.
void paintFrameNow(Console& console);
// After a write to the model: paints a frame, the kept display written into it first, when
// one is due and no write of the kept display is under way.
void paintIfDue(Console& console);
// Keeps the terminal painted until the input descriptor has something to read (true), at most
// for the milliseconds (false).
bool showWhileWaitingFor(Console& console, int inputFd, int milliseconds);

}  // namespace quill

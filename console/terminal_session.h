#pragma once
// The console on a terminal: frames at about 30 a second that never hold up the count, the
// window's size, keyboard echo off, and the terminal given back on every way out: the end,
// Ctrl-C, TERM, HUP, QUIT and Ctrl-Z (taken again, and repainted, on the way back).

#include "console/console.h"

namespace quill {

// Starts the frame timer and the signal handlers, reads the window size, switches echo off.
void startTerminalSession(Console& console);
// Stops the timer, paints the last frame waiting until the terminal has taken it all, resets
// the attributes and gives back the terminal's modes and the signals' handlers.
void endTerminalSession(Console& console);
// Sends what the terminal lacks, as much as it takes without waiting.
void paintFrameNow(Console& console);
// After a write to the model: paints a frame, the kept display written into it first, when
// one is due and no write of the kept display is under way.
void paintIfDue(Console& console);
// Keeps the terminal painted until the input descriptor has something to read.
void showWhileWaitingFor(Console& console, int inputFd);

}  // namespace quill

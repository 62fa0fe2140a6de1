#pragma once
// The console on a terminal: frames at about 30 a second, and the terminal given back on a
// signal that ends the program.

#include "console/console.h"

namespace quill {

// Starts the frame timer and the handlers that restore the terminal on Ctrl-C, TERM, HUP, QUIT.
void startTerminalSession(Console& console);
// Stops the timer, paints the last frame and queues the attribute reset.
void endTerminalSession(Console& console);
// Paints the cells that changed since the last frame.
void paintFrameNow(Console& console);
// After a write to the model: paints a frame when one is due and none is held back.
void paintIfDue(Console& console);
// True when the frame timer has asked for a frame.
bool terminalFrameDue();

}  // namespace quill

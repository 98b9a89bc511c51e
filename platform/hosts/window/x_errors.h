#pragma once
// X protocol errors that never end the program.

namespace hosts {

// Xlib's own handler of a protocol error (a request the server refused) prints it and
// exits with 1, and SDL hands such errors on to it. Called once SDL's X11 driver is up
// (Xlib is loaded by then), this puts a handler in its place that says the first error
// on standard error and goes on: the window has no request whose refusal should end a
// run (a key sent to a window that is gone, an extension a forwarded display refuses).
// The display's loss is not such an error and still ends the program, as SDL has it.
void KeepXErrorsFromEnding();

} // namespace hosts

#pragma once

namespace hosts {

// Before SDL opens an X display: no X protocol error (a request the server refused)
// ends the program. Xlib's default handler ends it with 1 on any, and SDL hands every
// error it does not expect to the handler there was before its own. An event sent to
// a window gone meanwhile passes without a word: SDL sends such events itself (the
// wake-up it sends on a connection of its own to the window it waits in may reach the
// server after that window was closed, and a drag's source may quit before the answer
// to it arrives). Any other error is said in one line on standard error, the first
// only, and the window goes on (a display forwarded by ssh refuses shared-memory
// pictures, for one). The display's loss is no such error and still ends the program.
void LetXErrorsPass();

} // namespace hosts

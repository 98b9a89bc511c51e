#pragma once

namespace hosts {

// Before SDL opens an X display: an X error that only says an event was sent to a
// window gone meanwhile is let pass; every other error goes to the handler there was,
// which SDL's own then calls in turn. Xlib's default handler ends the program with 1 on
// any error, and SDL sends such events itself: the wake-up it sends on a connection of
// its own to the window it waits in may reach the server after that window was closed,
// and a drag's source may quit before the answer to it arrives.
void LetEventsToGoneWindowsPass();

} // namespace hosts

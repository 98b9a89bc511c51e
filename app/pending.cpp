// TEMPORARY: the operations of the main loop that are not built yet, in their
// least form so that the viewer links. Replaced when the listings and drawing
// requests land; this whole file goes then.
#include "app/viewer.h"

namespace app {

// Writes nothing yet; the cursor and OutputLine stay where the loop put them.
void ShowListing(std::uint8_t) {}

// Keeps the main loop's contract only: a fresh menu screen afterwards.
void ViewDrawings() {
    DrawMenuScreen();
}

} // namespace app

#include "app/viewer.h"

namespace app {

ViewerState& Viewer() {
    static ViewerState state;
    return state;
}

} // namespace app

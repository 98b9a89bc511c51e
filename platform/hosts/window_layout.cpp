#include "platform/hosts/window_layout.h"

#include <algorithm>
#include <cmath>

namespace hosts {

Layout FitPicture(int outW, int outH, int picW, int picH, double pixelAspect, int maxTexture) {
    Layout layout;
    if (outW < 1 || outH < 1 || picW < 1 || picH < 1 || !(pixelAspect > 0.0)) return layout;

    // The shown shape, in picture-width units: picW wide, picH * pixelAspect tall.
    const double shownW = picW;
    const double shownH = picH * pixelAspect;
    const double scale = std::min(outW / shownW, outH / shownH);
    int w = static_cast<int>(std::lround(shownW * scale));
    int h = static_cast<int>(std::lround(shownH * scale));
    w = std::clamp(w, 1, outW);
    h = std::clamp(h, 1, outH);
    layout.dest = Rect{(outW - w) / 2, (outH - h) / 2, w, h};

    // Whole factors that do not overshoot the destination: the linear step then only
    // enlarges, and never skips a row or column of PC pixels. The texture limit is at
    // least picW and picH on any renderer that shows the picture at all.
    const int limit = std::max(maxTexture, 1);
    layout.factorX = std::clamp(w / picW, 1, std::max(limit / picW, 1));
    layout.factorY = std::clamp(h / picH, 1, std::max(limit / picH, 1));
    return layout;
}

} // namespace hosts

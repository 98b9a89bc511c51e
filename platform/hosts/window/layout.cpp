#include "platform/hosts/window/layout.h"

#include <algorithm>
#include <cmath>

namespace hosts {

Layout FitPicture(int outW, int outH, int picW, int picH, double pixelAspect) {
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
    // enlarges, and never skips a row or column of PC pixels.
    layout.factorX = std::max(w / picW, 1);
    layout.factorY = std::max(h / picH, 1);
    return layout;
}

Size StartSize(int usableW, int usableH, bool panelsUnknown) {
    // A title bar and borders: openbox's, libdecor's, GNOME's and KDE's fit in these.
    constexpr int kFrameW = 16, kFrameH = 48;
    // weston's and GNOME's panel at the top, KDE's at the bottom.
    constexpr int kPanelsW = 0, kPanelsH = 64;
    const int roomW = usableW - kFrameW - (panelsUnknown ? kPanelsW : 0);
    const int roomH = usableH - kFrameH - (panelsUnknown ? kPanelsH : 0);
    for (const Size size : {Size{960, 720}, Size{720, 540}})
        if (roomW >= size.w && roomH >= size.h) return size;
    return Size{std::max(roomW, 320), std::max(roomH, 240)};
}

} // namespace hosts

#include "platform/hosts/terminal/graphics.h"

#include "platform/hosts/terminal/output.h"

#include <algorithm>
#include <curses.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace hosts {
namespace {

// A cell's size in pixels: the terminal's own word (its window size, or its answer),
// else the common 8 x 16.
void CellSize(const TerminalAnswers& answers, int& width, int& height) {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0 &&
        ws.ws_xpixel >= ws.ws_col && ws.ws_ypixel >= ws.ws_row) {
        width = ws.ws_xpixel / ws.ws_col;
        height = ws.ws_ypixel / ws.ws_row;
    } else if (answers.cellWidth > 0 && answers.cellHeight > 0) {
        width = answers.cellWidth;
        height = answers.cellHeight;
    } else {
        width = 8;
        height = 16;
    }
}

} // namespace

void GraphicsScreen::Draw(const pc::Screen& s, ImageProtocol protocol,
                          const TerminalAnswers& answers, TextScreen& text) {
    protocol_ = protocol;
    int cellWidth = 8, cellHeight = 16;
    CellSize(answers, cellWidth, cellHeight);
    Placement where = PlacePicture(protocol_, COLS, LINES, cellWidth, cellHeight);
    erase();
    if (protocol_ == ImageProtocol::Symbols) {
        if (!symbols_.Draw(s, where, text)) mvaddstr(0, 0, kNotice);
        return;
    }
    // Never larger than the terminal draws (its sixel limit) or than can be made.
    int maxW = kPictureLimit, maxH = kPictureLimit;
    if (protocol_ == ImageProtocol::Sixel) {
        const bool told = answers.sixelMaxWidth > 0 && answers.sixelMaxHeight > 0;
        maxW = told ? std::min(answers.sixelMaxWidth, kPictureLimit) : kSixelLimitUnanswered;
        maxH = told ? std::min(answers.sixelMaxHeight, kPictureLimit) : kSixelLimitUnanswered;
    }
    where = LimitPicture(where, maxW, maxH, cellWidth, cellHeight);
    if (where.width <= 0 || where.height <= 0) {
        mvaddstr(0, 0, kNotice);
        return;
    }
    // The same place and size each time, and opaque: a new picture covers the old one.
    std::string out;
    if (imageShown_ && protocol_ == ImageProtocol::Kitty) out += DeleteKitty(kKittyImageId);
    out += EncodePicture(protocol_, render::ScaleFrame(s, where.width, where.height),
                         kKittyImageId);
    pending_ = std::move(out);
}

void GraphicsScreen::WriteAfterRefresh() {
    if (pending_.empty()) return;
    // Saved and restored cursor: the picture never moves ncurses' idea of it.
    WriteOut("\x1b"
             "7\x1b[1;1H" +
             pending_ +
             "\x1b"
             "8");
    pending_.clear();
    imageShown_ = true;
}

void GraphicsScreen::Leave() {
    if (!imageShown_) return;
    if (protocol_ == ImageProtocol::Kitty) WriteOut(DeleteKitty(kKittyImageId));
    clear(); // a full clear takes sixels and iTerm2 pictures away
    imageShown_ = false;
}

void GraphicsScreen::Forget() {
    if (imageShown_ && protocol_ == ImageProtocol::Kitty) WriteOut(DeleteKitty(kKittyImageId));
    imageShown_ = false;
}

} // namespace hosts

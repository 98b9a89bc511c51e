#include "platform/hosts/terminal/graphics.h"

#include "platform/hosts/terminal/output.h"

#include <algorithm>
#include <curses.h>
#include <sys/ioctl.h>
#include <term.h>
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
    if (inTmux_) {
        const TmuxChoice c = ChooseInTmux(tmuxSixel_, AskTmux(), outerSixel_);
        throughTmux_ = c.way == TmuxWay::Passthrough;
        place_ = c.place;
        protocol_ = c.way == TmuxWay::Symbols ? ImageProtocol::Symbols : ImageProtocol::Sixel;
        if (c.way == TmuxWay::Symbols) tmuxWhy_ = c.why;
    }
    int cellWidth = 8, cellHeight = 16;
    CellSize(answers, cellWidth, cellHeight);
    Placement where = PlacePicture(protocol_, COLS, LINES, cellWidth, cellHeight);
    erase();
    if (protocol_ == ImageProtocol::Symbols) {
        // The words written on the screen stay words, over the art or below the notice.
        if (symbols_.Draw(s, where, text)) {
            text.DrawWords(s, 0, where.cols, where.rows, COLS);
        } else {
            if (!symbols_.Failure().empty()) noticeWhy_ = symbols_.Failure();
            mvaddstr(0, 0, kNotice);
            text.DrawWords(s, 1, where.cols, std::min(where.rows, LINES - 1), COLS);
        }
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
    out +=
        EncodePicture(protocol_, render::ScaleFrame(s, where.width, where.height), kKittyImageId);
    pending_ = std::move(out);
}

void GraphicsScreen::WriteAfterRefresh() {
    if (pending_.empty()) return;
    // Saved and restored cursor: the picture never moves ncurses' idea of it. The
    // scroll region is the whole screen: a terminal that scrolls a picture at its
    // region's bottom (foot) cut its top off in a smaller one.
    std::string at = "\x1b"
                     "7";
    if (throughTmux_) {
        // Through tmux, from the pane's place on the terminal outside; tmux resets its
        // own idea of that terminal's region and cursor after what it hands on.
        at += "\x1b[r\x1b[" + std::to_string(place_.row + 1) + ";" +
              std::to_string(place_.col + 1) + "H" + pending_ +
              "\x1b"
              "8";
        WriteOut(WrapForTmux(at));
    } else {
        const std::string csr = Cap("csr");
        if (!csr.empty()) at += tiparm(csr.c_str(), 0, LINES - 1);
        WriteOut(at + "\x1b[1;1H" + pending_ +
                 "\x1b"
                 "8");
    }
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

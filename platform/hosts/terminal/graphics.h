#pragma once
// A graphics screen in the terminal: a picture in the protocol chosen (sixel, kitty,
// iTerm2) written past ncurses after its refresh, or symbol art in the cells, or a
// notice where neither can be had; and the picture taken away again. Inside tmux the
// picture may go through it to the terminal outside, placed over the pane.
#include "platform/hosts/terminal/passthrough.h"
#include "platform/hosts/terminal/pictures.h"
#include "platform/hosts/terminal/query.h"
#include "platform/hosts/terminal/symbols.h"
#include "platform/hosts/terminal/text.h"
#include "platform/machine/screen.h"

#include <cstdint>
#include <optional>
#include <string>

namespace hosts {

class GraphicsScreen {
  public:
    // The text shown for a graphics screen until images are drawn.
    static constexpr const char* kNotice = "[schermo grafico]";

    // Draws the screen at the top left, as large as the terminal's size allows at 4:3.
    void Draw(const pc::Screen& s, ImageProtocol protocol, const TerminalAnswers& answers,
              TextScreen& text);
    // After ncurses' refresh: the picture Draw made, if any.
    void WriteAfterRefresh();
    // Text takes the screen: the picture is cleared away (ncurses' clear included).
    void Leave();
    // The terminal's cells are about to be cleared (a resize) or given back: a kitty
    // picture, which a clear leaves, is deleted; nothing is shown any more.
    void Forget();
    bool SymbolArtDrawn() const { return symbols_.Drawn(); }
    void ConsoleFontsOnly(bool on) { symbols_.ConsoleFontsOnly(on); }
    // Why a drawing was shown as the notice where symbol art was wanted, or "".
    const std::string& NoticeWhy() const { return noticeWhy_; }

    // Inside tmux, each picture goes as ChooseInTmux says, tmux asked again each time
    // (the pane may have moved, terminals may have come or gone): sixel to tmux, sixel
    // through it to the terminal outside over our pane, or symbol art.
    void InTmux(bool tmuxSixel, bool outerSixel) {
        inTmux_ = true;
        tmuxSixel_ = tmuxSixel;
        outerSixel_ = outerSixel;
    }
    // Why the last drawing inside tmux was symbol art, if one was.
    std::optional<NoPictures> TmuxSymbolArtWhy() const { return tmuxWhy_; }

  private:
    static constexpr std::uint32_t kKittyImageId = 4231;
    ImageProtocol protocol_ = ImageProtocol::Symbols;
    bool imageShown_ = false;
    std::string pending_; // written after ncurses' refresh, so that it stays
    SymbolArt symbols_;
    std::string noticeWhy_;
    bool inTmux_ = false, tmuxSixel_ = false, outerSixel_ = false;
    bool throughTmux_ = false; // this picture goes to the terminal outside tmux
    std::optional<NoPictures> tmuxWhy_;
    PanePlace place_; // the pane's on the terminal outside tmux
};

} // namespace hosts

#pragma once
// Pictures through tmux: tmux 3.3's allow-passthrough hands a program's sequence on
// to the outer terminal, which draws it at its own cursor, not the pane's. Where tmux
// says exactly where the pane lies on that terminal, the picture is placed there;
// otherwise the drawings are symbol art, and the note at the end says why and what
// the user can do. A tmux built with sixel (3.4 and later) draws sixel pictures in
// the pane itself, but only on the terminals showing the session that have sixel
// too: elsewhere, and with no terminal attached, the pane stays blank.
#include <optional>
#include <string>
#include <string_view>

namespace hosts {

// What `tmux display-message -p kTmuxPaneFormat` says of our pane, on the first line
// of the answer; `list-clients -F kTmuxClientFormat` adds a line for each terminal
// showing the pane's session (display-message's own client fields may be of a
// terminal showing another session, or empty).
inline constexpr const char* kTmuxClientFormat = "#{client_termfeatures}";
// With no terminal attached the client fields are empty: 0 then, to keep the count of
// words.
inline constexpr const char* kTmuxPaneFormat =
    "#{allow-passthrough} #{session_attached} #{pane_top} #{pane_left} #{window_width} "
    "#{window_height} #{?client_width,#{client_width},0} #{?client_height,#{client_height},0} "
    "#{status} #{status-position}";
struct TmuxPane {
    bool passthrough = false;
    int clients = 0; // attached to the session
    int top = 0, left = 0;
    int windowWidth = 0, windowHeight = 0;
    int clientWidth = 0, clientHeight = 0;
    int statusLines = 0;
    bool statusTop = false;
    int clientsListed = 0;    // the lines of list-clients
    int clientsWithSixel = 0; // of them, those whose features name sixel
};
// Nothing when the first line is not that format's answer.
std::optional<TmuxPane> ParseTmuxPane(std::string_view answer);

// Where the pane's top-left cell is on the outer terminal (0-based), when that is known
// for sure: the session shown on one terminal only, whose window fits it whole.
struct PanePlace {
    bool known = false;
    int row = 0, col = 0;
};
PanePlace PlaceOfPane(const TmuxPane& pane);

// Why the drawings were symbol art, for the note at the end.
enum class NoPictures {
    Terminal,          // the terminal has no picture protocol
    TmuxClosed,        // tmux lets no sequence through (allow-passthrough off)
    TmuxOuterHasNone,  // through tmux, the outer terminal said it has no sixel
    TmuxPlaceUnknown,  // the session is on several terminals, or larger than this one
    Screen,            // GNU screen: no place for a picture can be known
    TmuxNoClient,      // tmux draws sixel itself, but no terminal shows the session
    TmuxClientNoSixel, // tmux draws sixel itself, but a terminal showing it has none
    AnswerLate,        // the terminal's answer came after the first drawings
};
// The note, "PROGRAM: ..." in lines of at most 80 columns.
std::string SymbolArtNote(std::string_view program, NoPictures why);
// The note when a drawing was shown as the notice for want of symbol art, and why.
std::string NoticeNote(std::string_view program, std::string_view notice, std::string_view why);

// How a drawing is shown inside tmux, asked again for each picture: terminals come
// and go, and panes move.
enum class TmuxWay {
    Symbols,
    Sixel,       // to tmux, which draws it in the pane
    Passthrough, // wrapped, to the terminal outside, over the pane's place there
};
struct TmuxChoice {
    TmuxWay way = TmuxWay::Symbols;
    NoPictures why = NoPictures::TmuxClosed; // for symbol art
    PanePlace place;                         // for passthrough
};
// Every terminal showing the session has sixel, and there is one at least.
bool ClientsShowSixel(const TmuxPane& pane);
// `tmuxSixel`: tmux's own device attributes say sixel; `pane`: what tmux says now (nothing
// when it did not answer); `outerSixel`: the terminal outside said through tmux that it
// has sixel. tmux's own sixel where every terminal showing the session can show it,
// else passthrough where tmux allows it and the place is known, else symbol art.
TmuxChoice ChooseInTmux(bool tmuxSixel, const std::optional<TmuxPane>& pane, bool outerSixel);

// `sequence` wrapped for tmux to hand on: ESC P tmux ; ... ESC \, every ESC doubled.
std::string WrapForTmux(std::string_view sequence);

// Our pane as tmux tells it ($TMUX_PANE, through the tmux program on the PATH), or
// nothing when tmux cannot be asked or does not answer within a second.
std::optional<TmuxPane> AskTmux();

// A terminal's device attributes reply (ESC [ ? ... c) says it has sixel (4).
bool AttributesSaySixel(std::string_view reply);

} // namespace hosts

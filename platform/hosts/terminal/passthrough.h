#pragma once
// Pictures through tmux: tmux 3.3's allow-passthrough hands a program's sequence on
// to the outer terminal, which draws it at its own cursor, not the pane's. Where tmux
// says exactly where the pane lies on that terminal, the picture is placed there;
// otherwise the drawings are symbol art, and the note at the end says why and what
// the user can do.
#include <optional>
#include <string>
#include <string_view>

namespace hosts {

// What `tmux display-message -p kTmuxPaneFormat` says of our pane.
inline constexpr const char* kTmuxPaneFormat =
    "#{allow-passthrough} #{session_attached} #{pane_top} #{pane_left} #{window_width} "
    "#{window_height} #{client_width} #{client_height} #{status} #{status-position}";
struct TmuxPane {
    bool passthrough = false;
    int clients = 0; // attached to the session
    int top = 0, left = 0;
    int windowWidth = 0, windowHeight = 0;
    int clientWidth = 0, clientHeight = 0;
    int statusLines = 0;
    bool statusTop = false;
};
// Nothing when the line is not that format's answer.
std::optional<TmuxPane> ParseTmuxPane(std::string_view line);

// Where the pane's top-left cell is on the outer terminal (0-based), when that is known
// for sure: the session shown on one terminal only, whose window fits it whole.
struct PanePlace {
    bool known = false;
    int row = 0, col = 0;
};
PanePlace PlaceOfPane(const TmuxPane& pane);

// Why the drawings were symbol art, for the note at the end.
enum class NoPictures {
    Terminal,         // the terminal has no picture protocol
    TmuxClosed,       // tmux lets no sequence through (allow-passthrough off)
    TmuxOuterHasNone, // through tmux, the outer terminal said it has no sixel
    TmuxPlaceUnknown, // the session is on several terminals, or larger than this one
    Screen,           // GNU screen: no place for a picture can be known
};
// The note, "PROGRAM: ..." in lines of at most 80 columns.
std::string SymbolArtNote(std::string_view program, NoPictures why);

// `sequence` wrapped for tmux to hand on: ESC P tmux ; ... ESC \, every ESC doubled.
std::string WrapForTmux(std::string_view sequence);

// Our pane as tmux tells it ($TMUX_PANE, through the tmux program on the PATH), or
// nothing when tmux cannot be asked or does not answer within a second.
std::optional<TmuxPane> AskTmux();

// A terminal's device attributes reply (ESC [ ? ... c) says it has sixel (4).
bool AttributesSaySixel(std::string_view reply);

} // namespace hosts

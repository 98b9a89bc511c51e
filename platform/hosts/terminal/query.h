#pragma once
// Asking the terminal what it can show: the queries sent at start (answered whenever
// the terminal answers; the key decoder tells the answers from keys), what the answers
// say, and the picture protocol chosen from them and from the environment.
#include <string>
#include <string_view>
#include <vector>

namespace hosts {

enum class ImageProtocol { Symbols, Kitty, Sixel, Iterm2 };
const char* ProtocolName(ImageProtocol p);

// What the terminal said so far.
struct TerminalAnswers {
    bool kittyGraphics = false;        // the kitty graphics query came back "OK"
    int deviceAttributesReplies = 0;   // replies to "ESC [ c" so far
    std::vector<int> deviceAttributes; // their parameters: 4 is sixel
    int cellWidth = 0;                 // from "ESC [ 16 t", 0 when not answered
    int cellHeight = 0;
    int sixelMaxWidth = 0; // the largest sixel picture, from "ESC [ ? 2 ; 1 S"; 0 unknown
    int sixelMaxHeight = 0;
    int cursorStyle = -1; // the cursor's DECSCUSR style, from DECRQSS; -1 unknown

    bool Sixel() const;
};

// The environment as "NAME=value" strings.
using Environment = std::vector<std::string>;
Environment CurrentEnvironment();

// Inside tmux or GNU screen: their own answers count, the outer terminal's names do not.
bool InsideMultiplexer(const Environment& env);

// Adds one whole answer, as the key decoder recognised it, to what is known; anything
// that is not an answer to one of our queries is ignored.
void TakeAnswer(std::string_view reply, TerminalAnswers& a);

// The questions and which answers are still awaited. The device attributes query goes
// last in every batch: every terminal answers it, and in order, so its reply closes
// the batch. Only a terminal that says it has sixel is asked its sixel limit (kitty,
// for one, logs that query as an error).
class TerminalQuery {
  public:
    // The bytes to send at start; empty when the terminal is not worth asking (dumb,
    // the Linux console), which leaves nothing awaited. `askCursorStyle`: the terminal
    // can set the cursor's shape, so ask for the user's own to give it back.
    std::string Begin(const Environment& env, bool askCursorStyle);
    // Takes one answer; returns what to send next (the sixel limit query) or "".
    std::string Take(std::string_view reply);
    // Every batch sent has been answered.
    bool Done() const { return awaited_ == 0; }
    const TerminalAnswers& Answers() const { return answers_; }

  private:
    TerminalAnswers answers_;
    int awaited_ = 0; // device attributes replies still to come
    bool sixelAsked_ = false;
};

// kitty, then sixel, then iTerm2, else symbols. Inside tmux or screen only the
// multiplexer's own sixel (its device attributes) passes; otherwise symbols.
ImageProtocol ChooseProtocol(const Environment& env, const TerminalAnswers& answers);

} // namespace hosts

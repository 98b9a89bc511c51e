#include "platform/hosts/terminal/query.h"

#include "platform/hosts/terminal/chafa.h"

#include <algorithm>
#include <optional>

extern char** environ;

namespace hosts {
namespace {

// The variable's value, or nothing when it is not set (set but empty is "").
std::optional<std::string_view> Find(const Environment& env, std::string_view name) {
    for (const std::string& e : env) {
        if (e.size() > name.size() && e[name.size()] == '=' && e.compare(0, name.size(), name) == 0)
            return std::string_view(e).substr(name.size() + 1);
    }
    return std::nullopt;
}

std::string_view Get(const Environment& env, std::string_view name) {
    return Find(env, name).value_or(std::string_view{});
}

bool Has(const Environment& env, std::string_view name) {
    return Find(env, name).has_value();
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// What libchafa's terminal database makes of the environment.
struct ChafaFinds {
    bool kitty = false, sixel = false, iterm2 = false;
};
ChafaFinds DetectWithChafa(const Environment& env) {
    const Chafa* chafa = LoadChafa();
    if (chafa == nullptr) return {};
    std::vector<gchar*> envp;
    envp.reserve(env.size() + 1);
    for (const std::string& e : env)
        envp.push_back(const_cast<gchar*>(e.c_str()));
    envp.push_back(nullptr);
    ChafaTermInfo* info = chafa->term_db_detect(chafa->term_db_get_default(), envp.data());
    ChafaFinds f;
    if (info != nullptr) {
        f.kitty = chafa->term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1);
        f.sixel = chafa->term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS);
        f.iterm2 = chafa->term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE);
        chafa->term_info_unref(info);
    }
    return f;
}

// A CSI's parameters as numbers ("?64;1;4" gives 64 1 4).
std::vector<int> Numbers(std::string_view params) {
    std::vector<int> out;
    int n = -1;
    for (char c : params) {
        if (c >= '0' && c <= '9') {
            n = (n < 0 ? 0 : n) * 10 + (c - '0');
            if (n > 1000000) n = 1000000; // an absurd answer must not overflow
        } else if (c == ';') {
            out.push_back(n < 0 ? 0 : n);
            n = -1;
        }
    }
    if (n >= 0) out.push_back(n);
    return out;
}

constexpr std::string_view kAttributesQuery = "\x1b[c";

} // namespace

const char* ProtocolName(ImageProtocol p) {
    switch (p) {
    case ImageProtocol::Kitty:
        return "kitty";
    case ImageProtocol::Sixel:
        return "sixel";
    case ImageProtocol::Iterm2:
        return "iterm2";
    case ImageProtocol::Symbols:
        break;
    }
    return "symbols";
}

bool TerminalAnswers::Sixel() const {
    return std::find(deviceAttributes.begin(), deviceAttributes.end(), 4) != deviceAttributes.end();
}

Environment CurrentEnvironment() {
    Environment env;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e)
        env.emplace_back(*e);
    return env;
}

bool InsideMultiplexer(const Environment& env) {
    std::string_view term = Get(env, "TERM");
    return Has(env, "TMUX") || Has(env, "STY") || StartsWith(term, "screen") ||
           StartsWith(term, "tmux");
}

void TakeAnswer(std::string_view r, TerminalAnswers& a) {
    if (StartsWith(r, "\x1b_G")) { // the kitty graphics reply
        if (r.find(";OK") != std::string_view::npos) a.kittyGraphics = true;
        return;
    }
    // DECRQSS: the cursor style. Terminals differ in the validity digit (DEC's 0,
    // xterm's 1); a valid reply is the one that names a style.
    if ((StartsWith(r, "\x1bP1$r") || StartsWith(r, "\x1bP0$r")) && EndsWith(r, " q\x1b\\")) {
        const std::vector<int> n = Numbers(r.substr(5, r.size() - 5 - 4));
        if (n.size() == 1 && n[0] <= 6) a.cursorStyle = n[0];
        return;
    }
    if (!StartsWith(r, "\x1b[") || r.size() < 3) return;
    const char final = r.back();
    std::string_view params = r.substr(2, r.size() - 3);
    if (final == 'c' && StartsWith(params, "?")) {
        ++a.deviceAttributesReplies;
        a.deviceAttributes = Numbers(params.substr(1));
    } else if (final == 'S' && StartsWith(params, "?")) {
        // "? 2 ; 0 ; width ; height": the sixel limit; other items or statuses say
        // nothing of it.
        const std::vector<int> n = Numbers(params.substr(1));
        if (n.size() == 4 && n[0] == 2 && n[1] == 0) {
            a.sixelMaxWidth = n[2];
            a.sixelMaxHeight = n[3];
        }
    } else if (final == 't') {
        const std::vector<int> n = Numbers(params);
        if (n.size() == 3 && n[0] == 6) {
            a.cellHeight = n[1];
            a.cellWidth = n[2];
        }
    }
}

std::string TerminalQuery::Begin(const Environment& env, bool askCursorStyle) {
    std::string_view term = Get(env, "TERM");
    // The Linux console has no images and may print what it does not understand.
    if (term.empty() || term == "dumb" || StartsWith(term, "linux")) return {};
    std::string q;
    // A multiplexer would swallow or garble the kitty query; its own answers are
    // what counts there.
    if (!InsideMultiplexer(env)) q += "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
    q += "\x1b[16t"; // the cell size in pixels
    if (askCursorStyle) q += "\x1bP$q q\x1b\\";
    q += kAttributesQuery;
    awaited_ = 1;
    return q;
}

std::string TerminalQuery::Take(std::string_view reply) {
    const int before = answers_.deviceAttributesReplies;
    TakeAnswer(reply, answers_);
    if (answers_.deviceAttributesReplies == before || awaited_ == 0) return {};
    --awaited_;
    // The largest sixel picture (xterm draws none beyond it), asked only now that the
    // terminal has said it has sixel, and only if kitty's own graphics do not come first.
    if (!sixelAsked_ && answers_.Sixel() && !answers_.kittyGraphics) {
        sixelAsked_ = true;
        ++awaited_;
        return "\x1b[?2;1S" + std::string(kAttributesQuery);
    }
    return {};
}

ImageProtocol ChooseProtocol(const Environment& env, const TerminalAnswers& answers) {
    // tmux 3.3 and screen pass no images through; a multiplexer built with sixel
    // support says so itself and draws them in its own panes.
    if (InsideMultiplexer(env))
        return answers.Sixel() ? ImageProtocol::Sixel : ImageProtocol::Symbols;
    ChafaFinds chafa = DetectWithChafa(env);
    if (answers.kittyGraphics || chafa.kitty) return ImageProtocol::Kitty;
    if (answers.Sixel() || chafa.sixel) return ImageProtocol::Sixel;
    if (chafa.iterm2) return ImageProtocol::Iterm2;
    return ImageProtocol::Symbols;
}

} // namespace hosts

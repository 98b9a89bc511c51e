#include "platform/cli/options.h"

#include "platform/base/escaped.h"

#include <algorithm>

namespace cli {

std::string Quoted(std::string_view text) {
    // Appended, not "'" + ...: GCC 12 at -O3 warns falsely (-Wrestrict) on that form.
    std::string out = "'";
    out += pc::Escaped(text);
    out += '\'';
    return out;
}

namespace {

// The long option `typed` (without its "=value") names: exact, or the one it begins;
// null with `error` set when it names none or several.
const Option* LongNamed(std::span<const Option> table, std::string_view typed, std::string& error) {
    std::vector<const Option*> matches;
    for (const Option& o : table) {
        if (o.name == typed) return &o;
        if (o.name.starts_with(typed)) matches.push_back(&o);
    }
    if (matches.size() == 1) return matches[0];
    if (matches.empty()) {
        error = "unknown option " + Quoted(typed);
        return nullptr;
    }
    error = "option " + Quoted(typed) + " is ambiguous (";
    for (std::size_t i = 0; i < matches.size(); ++i)
        error += (i ? ", " : "") + Quoted(matches[i]->name);
    error += ")";
    return nullptr;
}

const Option* Lettered(std::span<const Option> table, char letter) {
    for (const Option& o : table)
        if (o.letter == letter) return &o;
    return nullptr;
}

} // namespace

std::string Parse(std::span<const Option> table, std::span<const char* const> args,
                  Parsed& parsed) {
    const auto needs = [](std::string_view typed) {
        return "option " + Quoted(typed) + " needs a value";
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--") {
            for (++i; i < args.size(); ++i)
                parsed.operands.emplace_back(args[i]);
            break;
        }
        if (arg.size() < 2 || arg[0] != '-') {
            parsed.operands.emplace_back(arg);
            continue;
        }
        if (arg[1] == '-') {
            const std::size_t eq = arg.find('=');
            const std::string_view name = arg.substr(0, eq);
            std::string error;
            const Option* o = LongNamed(table, name, error);
            if (!o) return error;
            if (o->argument.empty()) {
                if (eq != std::string_view::npos)
                    return "option " + Quoted(o->name) + " takes no value";
                parsed.options.push_back({o->id, "", std::string(o->name)});
            } else if (eq != std::string_view::npos) {
                parsed.options.push_back(
                    {o->id, std::string(arg.substr(eq + 1)), std::string(o->name)});
            } else if (i + 1 < args.size()) {
                parsed.options.push_back({o->id, args[++i], std::string(o->name)});
            } else {
                return needs(o->name);
            }
            continue;
        }
        // A cluster of letters: each is judged by itself, never by the argument before.
        for (std::size_t k = 1; k < arg.size(); ++k) {
            const std::string typed = std::string("-") + arg[k];
            const Option* o = Lettered(table, arg[k]);
            if (!o) return "unknown option " + Quoted(typed);
            if (o->argument.empty()) {
                parsed.options.push_back({o->id, "", typed});
                continue;
            }
            if (k + 1 < arg.size()) {
                parsed.options.push_back({o->id, std::string(arg.substr(k + 1)), typed});
            } else if (i + 1 < args.size()) {
                parsed.options.push_back({o->id, args[++i], typed});
            } else {
                return needs(typed);
            }
            break;
        }
    }
    return "";
}

std::string OptionsHelp(std::span<const Option> table) {
    constexpr std::size_t kColumn = 23; // where the help of each option starts
    std::string text;
    for (const Option& o : table) {
        std::string left = o.letter ? std::string("  -") + o.letter + ", " : "      ";
        left += o.name;
        if (!o.argument.empty()) left.append(" ").append(o.argument);
        left.resize(std::max(left.size() + 2, kColumn), ' ');
        std::string_view help = o.help;
        for (bool first = true; first || !help.empty(); first = false) {
            const std::size_t end = std::min(help.find('\n'), help.size());
            text += (first ? left : std::string(kColumn, ' ')) + std::string(help.substr(0, end)) +
                    "\n";
            help.remove_prefix(std::min(end + 1, help.size()));
        }
    }
    return text;
}

std::string VersionText(std::string_view program, std::string_view version) {
    std::string text(program);
    text.append(" ").append(version).append("\n");
    text += "Copyright (C) 2026 The curveview developers\n"
            "License MIT: <https://opensource.org/licenses/MIT>.\n"
            "This is free software: you are free to change and redistribute it.\n"
            "There is NO WARRANTY, to the extent permitted by law.\n";
    return text;
}

std::string TryHelp(std::string_view program) {
    return "Try '" + std::string(program) + " --help' for more information.\n";
}

} // namespace cli

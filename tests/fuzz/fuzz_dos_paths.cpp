// The DOS name rules and the DOS-to-Linux path mapping on any strings. The input is split at
// zero bytes: the first piece is a pattern or path, the others are the names a made-up folder
// lister shows. The name test and the match are checked against plain references (the match
// against DOS's own way: both names blown up to 8 + 3 blank-padded characters), the DOS names
// of the folder (themselves or aliases) against a plain reading of the alias rule; the mapping,
// whose lister shows only what the search's sieve keeps, may only ever give the names the rule
// gives over the whole folder, one per DOS component.
#include "fuzz_input.h"
#include "platform/dos/paths.h"

#include <algorithm>
#include <cerrno>
#include <set>
#include <string>
#include <vector>

namespace {

using fuzz::Check;

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = Upper(c);
    return out;
}
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool Allowed(char c) {
    const std::string_view marks = "!#$%&'()-@^_`{}~";
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           marks.find(c) != std::string_view::npos;
}

// Counting characters before and after the one dot.
bool ReferenceIsDosName(std::string_view name) {
    std::size_t before = 0, after = 0, dots = 0;
    for (const char c : name) {
        if (c == '.') {
            if (++dots > 1) return false;
        } else if (!Allowed(c)) {
            return false;
        } else {
            ++(dots == 0 ? before : after);
        }
    }
    return before >= 1 && before <= 8 && (dots == 0 || (after >= 1 && after <= 3));
}

// DOS's file control block form: name padded to 8, extension to 3, "*" as "?" to the end.
std::string Blown(std::string_view s, bool pattern) {
    const auto dot = s.find('.');
    const std::string_view parts[] = {s.substr(0, dot),
                                      dot == std::string_view::npos ? "" : s.substr(dot + 1)};
    std::string out;
    const std::size_t widths[] = {8, 3};
    for (int p = 0; p < 2; ++p) {
        std::string part(parts[p]);
        if (pattern) {
            const auto star = part.find('*');
            if (star != std::string::npos)
                part = part.substr(0, star) + std::string(widths[p], '?');
        }
        part.resize(widths[p], ' ');
        out += Upper(part);
    }
    return out;
}

bool ReferenceMatch(std::string_view pattern, std::string_view name) {
    const std::string p = Blown(pattern, true), n = Blown(name, false);
    for (std::size_t i = 0; i < p.size(); ++i)
        if (p[i] != '?' && p[i] != n[i]) return false;
    return true;
}

// A pattern that fits the 8 + 3 form: the reference's blow-up keeps every character of it.
bool ShortPattern(std::string_view p) {
    const auto dot = p.find('.');
    if (dot != std::string_view::npos && p.find('.', dot + 1) != std::string_view::npos)
        return false;
    for (const char c : p)
        if (c != '.' && c != '?' && c != '*' && !Allowed(c)) return false;
    const std::size_t base = dot == std::string_view::npos ? p.size() : dot;
    const std::size_t ext = dot == std::string_view::npos ? 0 : p.size() - dot - 1;
    return base <= 8 && ext <= 3;
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

void CheckNames(std::string_view a, std::string_view b) {
    Check(dos::IsDosName(a) == ReferenceIsDosName(a), "IsDosName disagrees",
          static_cast<long long>(a.size()));
    const bool match = dos::MatchesDosPattern(a, b);
    // Case never matters, on either side, whatever the lengths.
    Check(match == dos::MatchesDosPattern(Lower(a), Upper(b)), "the match depends on case");
    if (ShortPattern(a) && dos::IsDosName(b))
        Check(match == ReferenceMatch(a, b), "MatchesDosPattern disagrees with DOS", match);
    if (dos::IsDosName(b)) {
        Check(dos::MatchesDosPattern("*.*", b), "*.* misses a DOS name");
        Check(dos::MatchesDosPattern(b, b), "a name does not match itself");
    }
}

// A part of a name for its alias, written plainly: character by character (a whole UTF-8
// sequence is one), blanks and dots gone, DOS characters upper-cased, others "_".
std::string ReferenceAliasPart(std::string_view part, std::size_t keep) {
    std::string out;
    std::size_t i = 0;
    while (i < part.size()) {
        const auto b = static_cast<unsigned char>(part[i]);
        std::size_t length = 1;
        const std::size_t want = b >= 0xF0 && b <= 0xF4   ? 4
                                 : b >= 0xE0 && b <= 0xEF ? 3
                                 : b >= 0xC2 && b <= 0xDF ? 2
                                                          : 1;
        if (want > 1 && i + want <= part.size()) {
            bool continued = true;
            for (std::size_t k = 1; k < want; ++k)
                continued = continued && (static_cast<unsigned char>(part[i + k]) >> 6) == 2;
            if (continued) length = want;
        }
        if (length == 1 && (part[i] == ' ' || part[i] == '.')) {
            // dropped
        } else if (length == 1 && Allowed(part[i])) {
            out += Upper(part[i]);
        } else {
            out += '_';
        }
        i += length;
    }
    return out.substr(0, keep);
}

// The DOS names of a folder's names, written plainly: every alias tried from ~1 on.
std::vector<std::string> ReferenceDosNames(const std::vector<std::string>& names) {
    std::vector<std::string> out(names.size());
    std::set<std::string> taken;
    std::vector<std::size_t> aliased;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i].empty() || names[i][0] == '.') continue;
        bool alone = ReferenceIsDosName(names[i]);
        for (std::size_t j = 0; alone && j < names.size(); ++j)
            alone = j == i || !ReferenceIsDosName(names[j]) || Upper(names[j]) != Upper(names[i]);
        if (alone) {
            out[i] = Upper(names[i]);
            taken.insert(out[i]);
        } else {
            aliased.push_back(i);
        }
    }
    std::sort(aliased.begin(), aliased.end(), [&](std::size_t a, std::size_t b) {
        return std::lexicographical_compare(
            names[a].begin(), names[a].end(), names[b].begin(), names[b].end(), [](char x, char y) {
                return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
            });
    });
    for (const std::size_t i : aliased) {
        const std::string& name = names[i];
        const auto dot = name.rfind('.');
        const std::string stem = ReferenceAliasPart(name.substr(0, dot), 8);
        const std::string ext =
            dot == std::string::npos ? "" : ReferenceAliasPart(name.substr(dot + 1), 3);
        for (unsigned n = 1;; ++n) {
            const std::string tail = "~" + std::to_string(n);
            std::string alias =
                stem.substr(0, 8 - tail.size()) + tail + (ext.empty() ? "" : "." + ext);
            if (taken.insert(alias).second) {
                out[i] = alias;
                break;
            }
        }
    }
    return out;
}

// The wanted name's pick among the listed ones, written plainly.
std::optional<std::string> ReferenceFind(const std::vector<std::string>& names,
                                         std::string_view wanted) {
    if (ReferenceIsDosName(wanted))
        for (const auto& n : names)
            if (n == wanted) return n;
    const auto dos = ReferenceDosNames(names);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!dos[i].empty() && dos[i] == Upper(wanted)) return names[i];
    return std::nullopt;
}

// The DOS names of the whole folder, and what a search for `pattern` keeps of it: every name
// whose DOS name matches, and among the names it keeps, the same matches with the same DOS
// names as in the whole folder.
void CheckDosNames(std::string_view pattern, const std::vector<std::string>& names) {
    const auto dos = dos::DosNamesOf(names);
    Check(dos == ReferenceDosNames(names), "DosNamesOf disagrees with the alias rule");
    std::set<std::string> seen;
    for (const auto& d : dos) {
        if (d.empty()) continue;
        Check(ReferenceIsDosName(d), "a DOS name DOS could not hold");
        Check(seen.insert(d).second, "two names of a folder have one DOS name");
    }
    const std::vector<std::string> reversed(names.rbegin(), names.rend());
    const auto again = dos::DosNamesOf(reversed);
    Check(std::equal(dos.begin(), dos.end(), again.rbegin()), "the aliases depend on the order");

    const dos::NameSieve sieve({std::string(pattern)});
    const auto matches = [&](const std::string& d) {
        return !d.empty() && dos::MatchesDosPattern(pattern, d);
    };
    std::vector<std::string> kept, keptDos;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const bool keeps = sieve.Keeps(names[i]);
        if (matches(dos[i]))
            Check(keeps, "the sieve drops a name that matches", static_cast<long long>(i));
        if (keeps) {
            kept.push_back(names[i]);
            keptDos.push_back(dos[i]);
        }
    }
    const auto fromKept = dos::DosNamesOf(kept);
    for (std::size_t k = 0; k < kept.size(); ++k) {
        Check(matches(fromKept[k]) == matches(keptDos[k]),
              "among the kept names, another one matches", static_cast<long long>(k));
        if (matches(keptDos[k]))
            Check(fromKept[k] == keptDos[k], "a match gets another DOS name among the kept names",
                  static_cast<long long>(k));
    }
    // A pattern that an alias can match keeps whole groups of names: all DOS names agree.
    if (std::string_view(pattern).substr(0, pattern.find('.')).find_first_of("~?*") !=
        std::string_view::npos)
        Check(fromKept == keptDos, "the kept names get other DOS names than in the folder");
}

void CheckMapping(std::string_view dosPath, const std::vector<std::string>& names,
                  std::uint8_t failAt, int failErrno) {
    // Every folder shows the same names, only those the search keeps; the failAt-th listing
    // fails with failErrno.
    std::vector<std::string> asked;
    const dos::FolderAccess lister = {[&](const std::string& folder, const dos::NameSieve& keep) {
                                          asked.push_back(folder);
                                          dos::FolderListing l;
                                          if (asked.size() == failAt)
                                              l.error = failErrno; // its names must not be used
                                          for (const auto& n : names)
                                              if (keep.Keeps(n)) l.Add(n, 0);
                                          return l;
                                      },
                                      [&](const std::string&, const std::string& name) {
                                          return std::find(names.begin(), names.end(), name) !=
                                                 names.end();
                                      }};

    const auto parts = dos::SplitDosPath(dosPath);
    Check(std::string(parts.folder) + std::string(parts.last) == dosPath, "split loses characters");
    for (const char c : parts.last)
        Check(!IsSeparator(c), "a separator in the last component");

    const dos::MappedPath mapped = dos::MapDosPath(dosPath, lister);
    std::string_view rest = dosPath;
    if (rest.size() >= 2 && rest[1] == ':' && ((rest[0] | 0x20) >= 'a' && (rest[0] | 0x20) <= 'z'))
        rest.remove_prefix(2);
    std::vector<std::string_view> components;
    for (std::size_t i = 0; i <= rest.size();) {
        std::size_t j = i;
        while (j < rest.size() && !IsSeparator(rest[j]))
            ++j;
        if (j > i) components.push_back(rest.substr(i, j - i));
        i = j + 1;
    }
    const bool absolute = !rest.empty() && IsSeparator(rest.front());
    if (mapped.error != 0) {
        const bool known = mapped.error == dos::kFileNotFound ||
                           mapped.error == dos::kPathNotFound ||
                           mapped.error == dos::DosFolderErrorOf(failErrno);
        Check(known, "a mapping error from nowhere", mapped.error);
        Check(mapped.path.empty(), "a failed mapping gave a path");
        return;
    }
    Check(failAt == 0 || asked.size() < failAt, "a failed listing was used", failAt);
    Check(!components.empty() && !IsSeparator(rest.back()), "a path without a file mapped");
    // The mapped path, taken apart, is one listed name (or . and ..) per DOS component.
    std::string_view out = mapped.path;
    Check(absolute == (!out.empty() && out.front() == '/'), "absolute path changed");
    if (absolute) out.remove_prefix(1);
    std::size_t k = 0;
    std::string folder = absolute ? "/" : "";
    for (std::size_t i = 0; i <= out.size(); ++k) {
        std::size_t j = out.find('/', i);
        if (j == std::string_view::npos) j = out.size();
        const std::string_view got = out.substr(i, j - i);
        Check(k < components.size(), "more components than asked", static_cast<long long>(k));
        const std::string_view dosName = components[k];
        if (dosName == "." || dosName == "..") {
            Check(got == dosName, "a dot component changed");
        } else {
            const auto want = ReferenceFind(names, dosName);
            Check(want && got == *want, "a component maps to the wrong name",
                  static_cast<long long>(k));
        }
        folder.append(got).push_back('/');
        i = j + 1;
    }
    Check(k == components.size(), "fewer components than asked", static_cast<long long>(k));
    for (const auto& a : asked)
        Check(folder.compare(0, a.size(), a) == 0, "a listing outside the mapped path");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const std::uint8_t failAt = in.Byte() % 8; // 0: no listing fails
    static constexpr int kErrnos[] = {ENOENT, EACCES, EIO, ENOTDIR, ELOOP, EMFILE};
    const int failErrno = kErrnos[in.Byte() % std::size(kErrnos)];
    const auto rest = in.Rest();
    std::vector<std::string> pieces(1);
    for (const std::uint8_t b : rest) {
        if (b == 0)
            pieces.emplace_back();
        else
            pieces.back().push_back(static_cast<char>(b));
    }
    const std::string& first = pieces[0];
    const std::string second = pieces.size() > 1 ? pieces[1] : std::string();
    CheckNames(first, second);
    CheckNames(second, first);

    // A folder holds each name once, and no Linux name holds a "/".
    std::vector<std::string> names;
    for (auto it = pieces.begin() + 1; it != pieces.end(); ++it)
        if (it->find('/') == std::string::npos &&
            std::find(names.begin(), names.end(), *it) == names.end())
            names.push_back(*it);
    CheckDosNames(first, names);
    Check(dos::FindDosName(names, first) == ReferenceFind(names, first), "FindDosName disagrees");
    CheckMapping(first, names, failAt, failErrno);
    return 0;
}

// The DOS name rules and the DOS-to-Linux path mapping on any strings. The input is split at
// zero bytes: the first piece is a pattern or path, the others are the names a made-up folder
// lister shows. The name test and the match are checked against plain references (the match
// against DOS's own way: both names blown up to 8 + 3 blank-padded characters); the mapping may
// only ever give names the lister showed, one per DOS component, equal to it but for case.
#include "fuzz_input.h"
#include "platform/dos/paths.h"

#include <cerrno>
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

// The wanted name's pick among the listed ones, written plainly.
std::optional<std::string> ReferenceFind(const std::vector<std::string>& names,
                                         std::string_view wanted) {
    std::optional<std::string> best;
    for (const auto& n : names) {
        if (!ReferenceIsDosName(n)) continue;
        if (n == wanted) return n;
        if (Upper(n) == Upper(wanted) && (!best || n < *best)) best = n;
    }
    return best;
}

void CheckMapping(std::string_view dosPath, const std::vector<std::string>& names,
                  std::uint8_t failAt, int failErrno) {
    // Every folder shows the same names; the failAt-th listing fails with failErrno.
    std::vector<std::string> asked;
    const dos::ListFolder lister = [&](const std::string& folder) {
        asked.push_back(folder);
        dos::FolderListing l;
        if (asked.size() == failAt) {
            l.error = failErrno;
            l.names = names; // a failed listing's names must not be used
        } else {
            l.names = names;
        }
        return l;
    };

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

    const std::vector<std::string> names(pieces.begin() + 1, pieces.end());
    Check(dos::FindDosName(names, first) == ReferenceFind(names, first), "FindDosName disagrees");
    CheckMapping(first, names, failAt, failErrno);
    return 0;
}

#include "platform/dos/paths.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace dos {
namespace {

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Every name of a large folder passes through here: a table, not a search.
constexpr std::array<bool, 256> kDosNameChars = [] {
    std::array<bool, 256> table{};
    for (int c = 'A'; c <= 'Z'; ++c)
        table[c] = table[c - 'A' + 'a'] = true;
    for (int c = '0'; c <= '9'; ++c)
        table[c] = true;
    for (const char c : std::string_view("!#$%&'()-@^_`{}~"))
        table[static_cast<unsigned char>(c)] = true;
    return table;
}();

bool IsDosNameChar(char c) {
    return kDosNameChars[static_cast<unsigned char>(c)];
}

bool IsPart(std::string_view part, std::size_t maxLength) {
    return !part.empty() && part.size() <= maxLength &&
           std::all_of(part.begin(), part.end(), IsDosNameChar);
}

// One part (name or extension) of the DOS match.
bool MatchesPart(std::string_view pattern, std::string_view part) {
    std::size_t j = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char p = pattern[i];
        if (p == '*') return true;
        if (j == part.size()) {
            // Past the part's end only a "?" (matching nothing) may follow.
            if (p != '?') return false;
            continue;
        }
        if (p != '?' && Upper(p) != Upper(part[j])) return false;
        ++j;
    }
    return j == part.size();
}

std::pair<std::string_view, std::string_view> SplitAtDot(std::string_view s) {
    const auto dot = s.find('.');
    if (dot == std::string_view::npos) return {s, {}};
    return {s.substr(0, dot), s.substr(dot + 1)};
}

// A Linux name's stem and extension for its alias: split at the last ".".
std::pair<std::string_view, std::string_view> SplitAtLastDot(std::string_view s) {
    const auto dot = s.rfind('.');
    if (dot == std::string_view::npos) return {s, {}};
    return {s.substr(0, dot), s.substr(dot + 1)};
}

// The bytes of the UTF-8 sequence that starts at s[i], or 0 when none does.
std::size_t Utf8Length(std::string_view s, std::size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    const std::size_t n = lead >= 0xC2 && lead <= 0xDF   ? 2
                          : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                         : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    return n;
}

// A part of a Linux name kept to DOS characters, upper-cased: blanks and dots dropped,
// any other character as "_". At most `limit` characters.
std::string DosCharacters(std::string_view part, std::size_t limit) {
    std::string out;
    for (std::size_t i = 0; i < part.size() && out.size() < limit;) {
        const char c = part[i];
        if (c == ' ' || c == '.') {
            ++i;
        } else if (IsDosNameChar(c)) {
            out.push_back(Upper(c));
            ++i;
        } else {
            out.push_back('_');
            const std::size_t n = Utf8Length(part, i);
            i += n == 0 ? 1 : n;
        }
    }
    return out;
}

// "~N" fits in eight characters up to N = 9,999,999, with nothing of the stem left.
constexpr unsigned kLastAliasNumber = 9'999'999;

} // namespace

std::string DosUpperCase(std::string_view name) {
    std::string out(name);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) { return Upper(c); });
    return out;
}

bool HasDosWildcard(std::string_view pattern) {
    return pattern.find_first_of("?*") != std::string_view::npos;
}

bool IsDosName(std::string_view name) {
    const auto [base, ext] = SplitAtDot(name);
    if (!IsPart(base, 8)) return false;
    return name.find('.') == std::string_view::npos || IsPart(ext, 3);
}

bool MatchesDosPattern(std::string_view pattern, std::string_view name) {
    const auto [patternBase, patternExt] = SplitAtDot(pattern);
    const auto [nameBase, nameExt] = SplitAtDot(name);
    return MatchesPart(patternBase, nameBase) && MatchesPart(patternExt, nameExt);
}

int DosErrorOf(int linuxError) {
    switch (linuxError) {
    case 0:
        return 0;
    case ENOENT:
        return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return kPathNotFound;
    case EMFILE:
    case ENFILE:
        return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
        return kAccessDenied;
    case ENOMEM:
        return kInsufficientMemory;
    default:
        // EIO, ENXIO, ENODEV, ENOMEDIUM, ESTALE, ETIMEDOUT and the rest: the device
        // failed, which DOS reports as its critical error "drive not ready".
        return kDriveNotReady;
    }
}

int DosFolderErrorOf(int linuxError) {
    return linuxError == ENOENT ? kPathNotFound : DosErrorOf(linuxError);
}

bool IsSeenName(std::string_view linuxName) {
    return !linuxName.empty() && linuxName.front() != '.';
}

std::string DosExtensionOf(std::string_view linuxName) {
    return DosCharacters(SplitAtLastDot(linuxName).second, 3);
}

DosName::DosName(std::string_view name) {
    size = static_cast<std::uint8_t>(std::min(name.size(), chars.size()));
    std::copy_n(name.begin(), size, chars.begin());
}

std::vector<DosName> DosNamesOf(std::size_t count,
                                const std::function<std::string_view(std::size_t)>& nameAt) {
    // A few bytes a name, whatever the folder holds: the names DOS could hold, upper-
    // cased, go straight into the answer and are sorted as indices to find the
    // spellings that meet; only the aliased names need more.
    std::vector<DosName> out(count);
    std::vector<std::uint32_t> plain; // names DOS could hold, by their upper-cased name
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view name = nameAt(i);
        if (IsSeenName(name) && IsDosName(name)) {
            out[i] = DosName(DosUpperCase(name));
            plain.push_back(static_cast<std::uint32_t>(i));
        }
    }
    const auto byDosName = [&](std::uint32_t a, std::uint32_t b) {
        return out[a].View() < out[b].View();
    };
    std::sort(plain.begin(), plain.end(), byDosName);
    // Names DOS could hold stay themselves unless another name upper-cases the same.
    std::vector<bool> meets(count, false);
    for (std::size_t k = 0; k + 1 < plain.size(); ++k)
        if (out[plain[k]].View() == out[plain[k + 1]].View())
            meets[plain[k]] = meets[plain[k + 1]] = true;
    std::erase_if(plain, [&](std::uint32_t i) { return meets[i]; });
    std::vector<std::uint32_t> aliased;
    for (std::size_t i = 0; i < count; ++i) {
        if (meets[i]) out[i] = DosName();
        if (out[i].Empty() && IsSeenName(nameAt(i)))
            aliased.push_back(static_cast<std::uint32_t>(i));
    }
    // By name, equal names in the folder's order. The index breaks ties rather than a
    // stable sort: libstdc++ 12's stable_sort uses get_temporary_buffer, which newer
    // clangs reject as deprecated in its own header.
    std::sort(aliased.begin(), aliased.end(), [&](std::uint32_t a, std::uint32_t b) {
        const auto na = nameAt(a), nb = nameAt(b);
        return na != nb ? na < nb : a < b;
    });
    // Taken: the names that stay themselves (sorted in `plain`) and the aliases given.
    std::unordered_set<std::string> aliases;
    const auto taken = [&](const std::string& alias) {
        if (aliases.count(alias)) return true;
        const auto at = std::lower_bound(
            plain.begin(), plain.end(), std::string_view(alias),
            [&](std::uint32_t i, std::string_view wanted) { return out[i].View() < wanted; });
        return at != plain.end() && out[*at].View() == alias;
    };
    // Names of one six-character stem and one extension try the same aliases in the
    // same order: each such group goes on from where its last name stopped.
    std::unordered_map<std::string, unsigned> nextNumber;
    for (const std::uint32_t i : aliased) {
        const auto [stemPart, extPart] = SplitAtLastDot(nameAt(i));
        const std::string stem = DosCharacters(stemPart, 6);
        const std::string ext = DosCharacters(extPart, 3);
        unsigned& n = nextNumber[stem + '.' + ext];
        for (n = std::max(n, 1u); n <= kLastAliasNumber; ++n) {
            const std::string number = std::to_string(n);
            std::string alias(stem, 0, std::min(stem.size(), 7 - number.size()));
            alias.append(1, '~').append(number);
            if (!ext.empty()) alias.append(1, '.').append(ext);
            if (!taken(alias)) {
                out[i] = DosName(alias);
                aliases.insert(std::move(alias));
                ++n;
                break;
            }
        }
    }
    return out;
}

std::vector<std::string> DosNamesOf(const std::vector<std::string>& names) {
    const std::vector<DosName> dosNames =
        DosNamesOf(names.size(), [&](std::size_t i) { return std::string_view(names[i]); });
    std::vector<std::string> out;
    out.reserve(dosNames.size());
    for (const DosName& d : dosNames)
        out.emplace_back(d.View());
    return out;
}

std::optional<std::string> FindDosName(const std::vector<std::string>& names,
                                       std::string_view wanted) {
    if (IsDosName(wanted))
        for (const auto& name : names)
            if (name == wanted) return name;
    const std::vector<std::string> dosNames = DosNamesOf(names);
    const std::string upper = DosUpperCase(wanted);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!dosNames[i].empty() && dosNames[i] == upper) return names[i];
    return std::nullopt;
}

NameSieve::NameSieve(const std::vector<std::string>& patterns) {
    for (const auto& pattern : patterns) {
        const auto [stem, ext] = SplitAtDot(pattern);
        const bool plainStem = stem.find_first_of("~?*") == std::string_view::npos;
        rules_.push_back({pattern, std::string(ext), plainStem});
        if (plainStem) continue;
        if (ext.empty() || ext.front() == '?' || ext.front() == '*') {
            anyFirst_ = true;
        } else {
            firstChars_.set(static_cast<unsigned char>(Upper(ext.front())));
        }
    }
}

bool NameSieve::Keeps(std::string_view linuxName) const {
    if (!IsSeenName(linuxName)) return false;
    for (const Rule& r : rules_)
        // No alias can match: only the name itself, and its other spellings.
        if (r.plainStem && IsDosName(linuxName) && MatchesDosPattern(r.pattern, linuxName))
            return true;
    // The first character of the name's DOS extension (DosExtensionOf's rule: blanks
    // dropped, others as "_"), '\0' for none.
    char first = '\0';
    if (const std::size_t dot = linuxName.rfind('.'); dot != std::string_view::npos) {
        const std::size_t at = linuxName.find_first_not_of(' ', dot + 1);
        if (at != std::string_view::npos)
            first = IsDosNameChar(linuxName[at]) ? Upper(linuxName[at]) : '_';
    }
    if (!anyFirst_ && (first == '\0' || !firstChars_.test(static_cast<unsigned char>(first))))
        return false;
    // The DOS extension is made of the text after the last "." alone, and a folder holds
    // few kinds of it: the rules are matched once a kind (of up to 7 bytes), not once a name.
    const std::string_view raw = SplitAtLastDot(linuxName).second;
    std::uint64_t key = 0;
    std::size_t slot = kKinds;
    if (raw.size() < 8) {
        if (!raw.empty()) std::memcpy(&key, raw.data(), raw.size());
        key = key << 8 | raw.size(); // never 0: a kind of no bytes is 0 and is not kept
        slot = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 58) % kKinds;
        for (std::size_t probe = 0; probe < kKinds && kinds_[slot] != 0; ++probe) {
            if (kinds_[slot] == key) return kindKept_[slot];
            slot = (slot + 1) % kKinds;
        }
        if (key == 0 || kinds_[slot] != 0) slot = kKinds; // a full table is passed by
    }
    const std::string ext = DosExtensionOf(linuxName);
    bool kept = false;
    for (const Rule& r : rules_)
        if (!r.plainStem && MatchesPart(r.extension, ext)) {
            kept = true;
            break;
        }
    if (slot < kKinds) {
        kinds_[slot] = key;
        kindKept_[slot] = kept;
    }
    return kept;
}

} // namespace dos

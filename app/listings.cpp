#include "app/viewer.h"
#include "drawing/names.h"
#include "platform/dos/console.h"
#include "platform/dos/files.h"

#include <array>

namespace app {
namespace {

constexpr std::uint8_t kArchive = 0x20;
constexpr std::size_t kPatternLength = 79;

const std::array<const char*, 4> kHeaders = {
    "Ecco le coniche presenti ",
    "Ecco le cubiche presenti ",
    "Ecco le quartiche presenti ",
    "Ecco i file di nomi presenti ",
};

} // namespace

void ShowListing(std::uint8_t menuCode) {
    auto& v = Viewer();
    dos::WriteText(kHeaders.at(menuCode - 1u));
    if (v.DrawingDir.empty()) {
        dos::WriteText("sulla directory corrente:");
    } else {
        dos::WriteText("in ");
        dos::WriteText(v.DrawingDir);
    }
    dos::WriteLineEnd();
    dos::WriteLineEnd();
    std::uint8_t matchCount = 0;
    // One pass over the folder answers the searches of all the patterns.
    std::vector<std::string> searches;
    for (const std::string& pattern : drawing::ListingPatterns(menuCode))
        searches.push_back((v.DrawingDir + pattern).substr(0, kPatternLength));
    dos::PrepareSearches(searches);
    for (const std::string& search : searches)
        ListMatchingFiles(search, matchCount);
    if (matchCount == 0) dos::WriteText("Nessun file trovato!");
    dos::WriteLineEnd();
    dos::WriteLineEnd();
    v.OutputLine = dos::CursorRow();
}

void ListMatchingFiles(const std::string& pattern, std::uint8_t& matchCount) {
    dos::SearchEntry entry;
    dos::SearchFirst(std::string_view(pattern).substr(0, kPatternLength), kArchive, entry);
    std::uint8_t column = dos::CursorColumn();
    while (dos::SearchResult() == 0) {
        // The count only says whether anything was listed: it stops at 255 rather
        // than wrap to 0 after 256 names and claim that none was found.
        if (matchCount < 255) ++matchCount;
        dos::MoveCursor(column, dos::CursorRow());
        dos::WriteText(entry.Name);
        if (column >= 42) {
            dos::WriteLineEnd();
            column = 1;
        } else {
            column = static_cast<std::uint8_t>(column + 20);
        }
        dos::SearchNext(entry);
    }
    dos::MoveCursor(column, dos::CursorRow());
}

} // namespace app

#pragma once
// DOS directory search over the Linux file system: the names of a folder's ordinary
// files, each seen as its DOS name (paths.h), matched against a DOS pattern.
#include "platform/dos/paths.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

struct SearchEntry {
    std::string Name; // the match, upper-cased, at most 12 characters
    // Private to the search: the remaining matches of the pattern, 13 bytes each.
    std::vector<DosName> pending;
    std::size_t next = 0;
};

// 0 when the last SearchFirst/SearchNext found a name; non-zero: no (further) match
// (18 no more files, 3 path not found, or the DOS error of a failure).
int SearchResult();
void SearchFirst(std::string_view pattern, std::uint8_t attribute, SearchEntry& entry);
void SearchNext(SearchEntry& entry);

// The searches of one listing, announced before the first: one pass over the folder
// then matches every name against all of them and keeps only the names they match.
// Each SearchFirst with one of these patterns (the same string) is answered from that
// pass, once; a search with any other pattern ends the announcement.
void PrepareSearches(const std::vector<std::string>& patterns);

// The Linux file system as the path mapping sees it (its folder reads poll the host).
const FolderAccess& LinuxFolders();

// Forgets the last result and the announced searches (ResetFiles, at a run's start).
void ResetSearches();

} // namespace dos

// The searches of one listing read a folder once; a change to the folder is seen.
#include "platform/dos/files.h"
#include "platform/dos/paths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Search(const std::string& pattern) {
    std::vector<std::string> names;
    dos::SearchEntry e;
    for (dos::SearchFirst(pattern, 0x20, e); dos::SearchResult() == 0; dos::SearchNext(e))
        names.push_back(e.Name);
    return names;
}

TEST(SearchCache, AFolderChangedSinceTheLastSearchIsReadAgain) {
    const fs::path dir = "/tmp/CVCACHE";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "A.C92").put('x');
    dos::ResetFiles();
    const std::string pattern = dir.string() + "/*.C9?";
    EXPECT_EQ(Search(pattern), (std::vector<std::string>{"A.C92"}));
    // File times tick coarsely; past a tick the folder's change time differs.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    std::ofstream(dir / "B.C91").put('x');
    auto names = Search(pattern);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"A.C92", "B.C91"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    fs::remove(dir / "A.C92");
    EXPECT_EQ(Search(pattern), (std::vector<std::string>{"B.C91"}));
    fs::remove_all(dir);
}

TEST(SearchCache, AnUnchangedFolderIsReadOnceForManyPatterns) {
    const fs::path dir = "/tmp/CVCACHE2";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "A.C92").put('x');
    dos::ResetFiles();
    const auto first = dos::ReadLinuxFolder(dir.string() + "/");
    const auto again = dos::ReadLinuxFolder(dir.string() + "/");
    EXPECT_EQ(first.get(), again.get()) << "the second read took the kept snapshot";
    dos::ResetFiles();
    EXPECT_NE(dos::ReadLinuxFolder(dir.string() + "/").get(), first.get())
        << "a new run reads afresh";
    fs::remove_all(dir);
}

} // namespace

// The searches of one listing read a folder once; a change to the folder is seen.
#include "platform/dos/console.h"
#include "platform/dos/files.h"
#include "platform/hosts/headless/headless.h"
#include "platform/machine/machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <stdlib.h>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Search(const std::string& pattern) {
    std::vector<std::string> names;
    dos::SearchEntry e;
    for (dos::SearchFirst(pattern, 0x20, e); dos::SearchResult() == 0; dos::SearchNext(e))
        names.push_back(e.Name);
    return names;
}

// A folder of its own, of a name DOS can hold: other test programs run at the same time.
fs::path FreshFolder() {
    char name[] = "/tmp/CVXXXXXX";
    if (!mkdtemp(name)) throw std::runtime_error("mkdtemp failed");
    return name;
}

class SearchCache : public ::testing::Test {
  protected:
    void SetUp() override {
        pc::Attach(machine_, host_);
        dos::StartConsole();
        dos::ResetFiles();
    }
    pc::Machine machine_;
    hosts::HeadlessHost host_;
};

TEST_F(SearchCache, AFolderChangedSinceTheLastSearchIsReadAgain) {
    const fs::path dir = FreshFolder();
    std::ofstream(dir / "A.C92").put('x');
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

TEST_F(SearchCache, TheAnnouncedSearchesOfAListingAreAnsweredByOnePass) {
    const fs::path dir = FreshFolder();
    std::ofstream(dir / "A.C92").put('x');
    std::ofstream(dir / "B.C12").put('x');
    const std::string c9 = dir.string() + "/*.C9?", c1 = dir.string() + "/*.C1?";
    dos::PrepareSearches({c9, c1});
    EXPECT_EQ(Search(c9), (std::vector<std::string>{"A.C92"}));
    // Made after the pass: the listing's other search does not see it...
    std::ofstream(dir / "C.C13").put('x');
    EXPECT_EQ(Search(c1), (std::vector<std::string>{"B.C12"}));
    // ...the next search, its announcement spent, does.
    auto names = Search(c1);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"B.C12", "C.C13"}));

    // A search of another pattern ends an announcement: nothing stale is answered later.
    dos::PrepareSearches({c9, c1});
    EXPECT_EQ(Search(dir.string() + "/A.C92"), (std::vector<std::string>{"A.C92"}));
    std::ofstream(dir / "D.C91").put('x');
    names = Search(c9);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"A.C92", "D.C91"}));
    fs::remove_all(dir);
}

} // namespace

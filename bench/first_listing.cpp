// The first conic listing of a fresh run, for timing from outside beside `ls -f`: each run a
// new process that starts, lists once and ends, as `ls -f` does.
//   curveview-bench-first-listing make DIR FILES   make DIR with FILES empty files, 1 in
//                                                   100 a conic of the drivers shown
//   curveview-bench-first-listing DIR              the viewer's conic listing of DIR, once
//   curveview-bench-first-listing count DIR        how many names the conic patterns find
#include "bench_common.h"
#include "drawing/names.h"
#include "platform/hosts/headless/headless.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

int Make(const std::string& dir, long files) {
    try {
        bench::MakeListingFolder(dir, files);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "make") return Make(argv[2], std::stol(argv[3]));
    const bool count = argc == 3 && std::string(argv[1]) == "count";
    if (argc != 2 && !count) {
        std::fprintf(stderr, "usage: %s make DIR FILES | %s [count] DIR\n", argv[0], argv[0]);
        return 2;
    }
    const std::string dir = argv[argc - 1];
    pc::Machine machine;
    hosts::HeadlessHost host;
    bench::StartViewer(machine, host, 9);
    if (!count) {
        app::Viewer().DrawingDir = dir + "/";
        dos::MoveCursor(1, 6);
        app::ShowListing(1);
        return 0;
    }
    long found = 0;
    for (const auto& pattern : drawing::ListingPatterns(1)) {
        dos::SearchEntry e;
        dos::SearchFirst(dir + "/" + pattern, 0x20, e);
        while (dos::SearchResult() == 0) {
            ++found;
            dos::SearchNext(e);
        }
    }
    std::printf("%ld\n", found);
    return 0;
}

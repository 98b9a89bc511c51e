// Which shared libraries each form of the export tool maps (the loader's own account,
// LD_DEBUG=files): a thumbnail or an export writes with libdeflate alone, and only the
// forms that read pictures or stream a sheet load libpng and zlib (and no libdeflate).
#include "png_tool.h"

namespace tooltest {
namespace {

bool Loads(const std::string& loaderLog, const std::string& soname) {
    return loaderLog.find("file=" + soname) != std::string::npos;
}

TEST_F(PngTool, EachFormMapsOnlyTheLibrariesItUses) {
    Write("STRIPES.C91", Stripes());
    struct Case {
        const char* args;
        bool png;
    };
    const Case cases[] = {
        {"--size 64 STRIPES.C91 thumb.png", false},
        {"-o out STRIPES.C91", false},
        {"--raw -o out -f STRIPES.C91", false},
        {"--sheet sheet.png STRIPES.C91", true},
    };
    for (const Case& c : cases) {
        const ToolRun r = Tool(c.args, "LD_DEBUG=files ");
        ASSERT_EQ(r.code, 0) << c.args << "\n" << r.err;
        ASSERT_TRUE(Loads(r.err, "libc.so.6")) << c.args << ": the loader's log is read";
        EXPECT_EQ(Loads(r.err, "libdeflate.so.0"), !c.png) << c.args;
        EXPECT_EQ(Loads(r.err, "libpng16.so.16"), c.png) << c.args;
        if (!c.png) {
            EXPECT_FALSE(Loads(r.err, "libz.so.1")) << c.args;
        }
    }
}

} // namespace
} // namespace tooltest

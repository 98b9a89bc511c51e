// The window's start: which of SDL's video drivers are tried, which count as no
// display, and the title.
#include "platform/hosts/shared/display_environment.h"

#include <gtest/gtest.h>

namespace {

using hosts::DisplayEnvironment;

// Puts each environment to three functions that must agree: the drivers to try, whether a display
// is named, and the message when none is.
TEST(WindowSetup, DriversToTryAreThoseTheEnvironmentNames) {
    struct Case {
        const char* name;
        // Four pointers in the order SDL_VIDEODRIVER, DISPLAY, WAYLAND_DISPLAY, XDG_RUNTIME_DIR;
        // nullptr stands for a variable that is not set.
        DisplayEnvironment env;
        std::vector<std::string> drivers;
        // Needed beside the list, because an empty list has two meanings: no display at all, or a
        // driver the user named, which SDL picks up by itself.
        bool named;
        std::string why = ""; // when not named
    };
    const Case cases[] = {
        {"nothing", {}, {}, false, "no DISPLAY or WAYLAND_DISPLAY"},
        {"empty values count as unset",
         {"", "", "", ""},
         {},
         false,
         "no DISPLAY or WAYLAND_DISPLAY"},
        {"X11", {nullptr, ":0", nullptr, nullptr}, {"x11"}, true},
        {"a dead X11 display is still tried", {nullptr, ":55", nullptr, nullptr}, {"x11"}, true},
        {"Wayland with its runtime folder",
         {nullptr, nullptr, "wayland-0", "/run/user/1"},
         {"wayland"},
         true},
        {"Wayland as a path needs no runtime folder",
         {nullptr, nullptr, "/tmp/w", nullptr},
         {"wayland"},
         true},
        {"Wayland without a runtime folder leads nowhere",
         {nullptr, nullptr, "wayland-0", nullptr},
         {},
         false,
         "WAYLAND_DISPLAY without XDG_RUNTIME_DIR"},
        {"both: X11 first, as SDL orders them",
         {nullptr, ":0", "wayland-0", "/run/user/1"},
         {"x11", "wayland"},
         true},
        {"the user's driver: SDL takes it", {"wayland", ":0", nullptr, nullptr}, {}, true},
        {"the user's driver without a display", {"kmsdrm", nullptr, nullptr, nullptr}, {}, true},
        {"an invisible driver named is no display",
         {"offscreen", ":0", nullptr, nullptr},
         {},
         false,
         "SDL_VIDEODRIVER 'offscreen' shows no window"},
        {"nor is the dummy one",
         {"dummy", nullptr, nullptr, nullptr},
         {},
         false,
         "SDL_VIDEODRIVER 'dummy' shows no window"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hosts::DriversToTry(c.env), c.drivers) << c.name;
        EXPECT_EQ(hosts::DisplayNamed(c.env), c.named) << c.name;
        // The message is compared only where no display is named, so these cases say nothing of
        // what NoDisplay returns otherwise.
        if (!c.named) {
            EXPECT_EQ(hosts::NoDisplay(c.env), c.why) << c.name;
        }
    }
}

// Where a local display's server listens, looked at before SDL is loaded.
TEST(WindowSetup, LocalSocketsOfTheDisplays) {
    const std::string x0 = "/tmp/.X11-unix/X0", x12 = "/tmp/.X11-unix/X12";
    // A leading NUL byte marks a socket name in Linux's abstract namespace, which has no file. It
    // is added as a counted string because a literal would stop at the NUL.
    const std::string abstract0 = std::string(1, '\0') + x0;
    const std::string abstract12 = std::string(1, '\0') + x12;
    struct Case {
        const char* name;
        DisplayEnvironment env;
        // Compared as a whole vector, so order counts: the abstract name before the file, and X11
        // before Wayland.
        std::vector<std::string> paths;
        // True where no local socket can settle the matter: a display on a named host, or a form
        // that is not understood. It tells those apart from the user's own driver, which has no
        // paths either but is not remote.
        bool remote;
    };
    // The screen number plays no part in the path: ":12.1" is screen 1 of display 12 and leads to
    // X12.
    const Case cases[] = {
        {"X11 display 0", {nullptr, ":0", nullptr, nullptr}, {abstract0, x0}, false},
        {"a screen of display 12", {nullptr, ":12.1", nullptr, nullptr}, {abstract12, x12}, false},
        {"unix: is local", {nullptr, "unix:0", nullptr, nullptr}, {abstract0, x0}, false},
        {"ssh's forwarded display is over the network",
         {nullptr, "localhost:10.0", nullptr, nullptr},
         {},
         true},
        {"a remote host", {nullptr, "pc.example:0", nullptr, nullptr}, {}, true},
        {"a form SDL must judge", {nullptr, "strange", nullptr, nullptr}, {}, true},
        {"Wayland in its runtime folder",
         {nullptr, nullptr, "wayland-0", "/run/user/1"},
         {"/run/user/1/wayland-0"},
         false},
        {"Wayland as a path", {nullptr, nullptr, "/tmp/w-1", nullptr}, {"/tmp/w-1"}, false},
        {"both",
         {nullptr, ":0", "wayland-0", "/run/user/1"},
         {abstract0, x0, "/run/user/1/wayland-0"},
         false},
        {"the user's driver: nothing to look at", {"x11", ":0", nullptr, nullptr}, {}, false},
    };
    for (const Case& c : cases) {
        const hosts::DisplaySockets got = hosts::LocalSockets(c.env);
        EXPECT_EQ(got.paths, c.paths) << c.name;
        EXPECT_EQ(got.remote, c.remote) << c.name;
    }
}

// A display reached through a proxy or the network gets no shared-memory pictures.
TEST(WindowSetup, LocalX11Displays) {
    // Local means nothing or "unix" before the colon and a display number after it; a screen
    // number may follow.
    for (const char* display : {":0", ":12.1", "unix:0", "unix:3.0"})
        EXPECT_TRUE(hosts::X11DisplayIsLocal(display)) << display;
    for (const char* display :
         {"localhost:10.0", "127.0.0.1:10", "pc.example:0", "strange", ":", ":x", "", "unix:"})
        EXPECT_FALSE(hosts::X11DisplayIsLocal(display)) << display;
}

TEST(WindowSetup, InvisibleDriversShowNoWindow) {
    // Drivers that SDL can start without anything appearing on a screen, so a successful start
    // alone would not prove that there is a window.
    for (const char* driver : {"offscreen", "dummy", "evdev"})
        EXPECT_TRUE(hosts::ShowsNoWindow(driver)) << driver;
    for (const char* driver : {"x11", "wayland", "KMSDRM", ""})
        EXPECT_FALSE(hosts::ShowsNoWindow(driver)) << driver;
}

// Covers both steps to a title: shortening the home folder to ~, and replacing what is not clean
// UTF-8 text with U+FFFD.
TEST(WindowSetup, TitleNamesTheStartFolder) {
    struct Case {
        const char* name;
        std::string folder, home, want;
    };
    const Case cases[] = {
        {"a folder", "/srv/disegni", "/home/anna", "/srv/disegni \u2014 curveview"},
        {"under home", "/home/anna/disegni", "/home/anna", "~/disegni \u2014 curveview"},
        {"home itself", "/home/anna", "/home/anna/", "~ \u2014 curveview"},
        {"a longer name beside home is not under it", "/home/annalisa", "/home/anna",
         "/home/annalisa \u2014 curveview"},
        {"no home", "/home/anna", "", "/home/anna \u2014 curveview"},
        {"home at the root is not abbreviated", "/srv", "/", "/srv \u2014 curveview"},
        {"UTF-8 kept", "/srv/cos\xC3\xAC", "", "/srv/cos\xC3\xAC \u2014 curveview"},
        {"Latin-1 bytes replaced", "/srv/cos\xEC", "", "/srv/cos\uFFFD \u2014 curveview"},
        {"controls replaced", "/srv/a\nb\x1B[2J", "", "/srv/a\uFFFDb\uFFFD[2J \u2014 curveview"},
        {"a sequence cut short", "/srv/x\xE2\x82", "", "/srv/x\uFFFD \u2014 curveview"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hosts::WindowTitle(c.folder, c.home), c.want) << c.name;
}

} // namespace

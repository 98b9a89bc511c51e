#include "platform/hosts/choose/choose.h"

#include "platform/hosts/shared/display_environment.h"
#include "platform/hosts/terminal/terminal.h"
#include "platform/hosts/window/module.h"

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace hosts {
namespace {

// The module's place relative to the program's own folder, the same in the build tree
// and in an installed tree (CURVEVIEW_WINDOW_MODULE, from the build).
std::string ModulePath(std::string& why) {
    std::string exe(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", exe.data(), exe.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= exe.size()) {
        why = std::string("cannot open a window: cannot find the program's own folder: ") +
              std::strerror(errno);
        return {};
    }
    exe.resize(static_cast<std::size_t>(n));
    return exe.substr(0, exe.rfind('/') + 1) + CURVEVIEW_WINDOW_MODULE;
}

// A connection to a local display's socket, made to see whether anything listens
// there, and held, with no word of any protocol, until the window's own connection is
// made: an X server whose last client leaves resets itself (its keymaps compiled
// again), and a probe closed first, on a server with no other client, would be that
// last client.
class Probe {
  public:
    Probe() = default;
    explicit Probe(const std::string& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.empty() || path.size() >= sizeof address.sun_path) return;
        std::memcpy(address.sun_path, path.data(), path.size());
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0) return;
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() +
                                                   (path[0] == '\0' ? 0 : 1));
        if (connect(fd_, reinterpret_cast<const sockaddr*>(&address), length) != 0) Close();
    }
    ~Probe() { Close(); }
    Probe(Probe&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Probe& operator=(Probe&& other) noexcept {
        if (this != &other) {
            Close();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    bool Listening() const { return fd_ >= 0; }

  private:
    void Close() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }
    int fd_ = -1;
};

// A display worth loading SDL for: a driver the user named, a remote display (SDL
// tries it), or a local one with a server on its socket, whose probe is kept in `held`.
bool Reachable(const DisplayEnvironment& env, Probe& held, std::string& why) {
    const DisplaySockets sockets = LocalSockets(env);
    if ((env.videoDriver && *env.videoDriver) || sockets.remote) return true;
    for (const std::string& path : sockets.paths) {
        Probe probe(path);
        if (probe.Listening()) {
            held = std::move(probe);
            return true;
        }
    }
    why = "nothing listens on the display in DISPLAY or WAYLAND_DISPLAY";
    return false;
}

std::unique_ptr<pc::Host> OpenWindow(const std::string& folder, std::string& why) {
    const std::string path = ModulePath(why);
    if (path.empty()) return nullptr;
    // Lazy binding: SDL and its many libraries bind only the functions the window calls.
    void* module = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!module) {
        why = std::string("cannot open a window: ") + dlerror();
        return nullptr;
    }
    auto open = reinterpret_cast<OpenWindowFunction>(dlsym(module, kOpenWindowSymbol));
    if (!open) {
        why = "cannot open a window: " + path + " has no " + kOpenWindowSymbol;
        dlclose(module);
        return nullptr;
    }
    std::unique_ptr<pc::Host> host(open(WindowRequest{folder}, why));
    // Without a window SDL has ended; its libraries go with the module. With one, the
    // module stays for the rest of the run: the host's code is in it.
    if (!host) dlclose(module);
    return host;
}

} // namespace

ChosenHost ChooseHost(HostWanted wanted, const std::string& folder, std::string& why) {
    const DisplayEnvironment env = DisplayEnvironment::Current();
    std::string windowWhy = NoDisplay(env);
    Probe probe; // closed once the window has its own connection, or has none
    if (wanted == HostWanted::Window ||
        (wanted == HostWanted::Any && DisplayNamed(env) && Reachable(env, probe, windowWhy))) {
        if (auto host = OpenWindow(folder, windowWhy)) return {std::move(host), "window"};
        if (wanted == HostWanted::Window) {
            why = windowWhy;
            return {};
        }
        // A local display that leads nowhere gives the terminal without a word; a
        // forwarded one (ssh -X) was asked for on purpose: the user is told why not.
        if (LocalSockets(env).remote)
            std::fprintf(stderr, "curveview: %s; the terminal is used instead\n",
                         windowWhy.c_str());
    }
    try {
        return {std::make_unique<TerminalHost>(), "terminal"};
    } catch (const std::runtime_error& e) {
        why = wanted == HostWanted::Terminal
                  ? e.what()
                  : "no display and no terminal to show the screen on (" + windowWhy + "; " +
                        e.what() + ")";
    }
    return {};
}

} // namespace hosts

#include "platform/hosts/terminal/signals.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace hosts {
namespace {

// Every signal whose default ends the process: the program ends with 128 + it.
// SIGINT is Ctrl-Break; the real-time signals are added at run time.
constexpr int kEndSignals[] = {SIGHUP,    SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM,
                               SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,  SIGSTKFLT};
// Those whose default stops it: the terminal is given back first.
constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};
// Faults: nothing can go on, but the terminal is given back before the old action.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

// The handlers' state: only a handler can reach it, so it is this file's alone.
int g_pipe[2] = {-1, -1};
std::array<struct sigaction, NSIG> g_oldActions{};
std::array<bool, NSIG> g_installed{};
std::array<char, 512> g_faultBytes{};
volatile sig_atomic_t g_faultLength = 0;
termios g_shellModes{};
volatile sig_atomic_t g_shellModesSaved = 0;

extern "C" void OnSignal(int sig) {
    int saved = errno;
    auto b = static_cast<unsigned char>(sig);
    [[maybe_unused]] ssize_t n = write(g_pipe[1], &b, 1);
    errno = saved;
}

extern "C" void OnFault(int sig, siginfo_t* info, void*) {
    if (g_faultLength > 0) {
        [[maybe_unused]] ssize_t n =
            write(STDOUT_FILENO, g_faultBytes.data(), static_cast<std::size_t>(g_faultLength));
    }
    if (g_shellModesSaved) tcsetattr(STDIN_FILENO, TCSANOW, &g_shellModes);
    sigaction(sig, &g_oldActions[static_cast<std::size_t>(sig)], nullptr);
    // A real fault comes again on return, to the old action; a sent one is sent again.
    if (info == nullptr || info->si_code <= 0) raise(sig);
}

bool Ignored(const struct sigaction& a) {
    return !(a.sa_flags & SA_SIGINFO) && a.sa_handler == SIG_IGN;
}

void Catch(int sig, bool fault) {
    const auto i = static_cast<std::size_t>(sig);
    if (sigaction(sig, nullptr, &g_oldActions[i]) != 0) return;
    if (Ignored(g_oldActions[i])) return;
    struct sigaction sa{};
    sigemptyset(&sa.sa_mask);
    if (fault) {
        sa.sa_sigaction = OnFault;
        sa.sa_flags = SA_SIGINFO;
    } else {
        sa.sa_handler = OnSignal;
    }
    if (sigaction(sig, &sa, nullptr) == 0) g_installed[i] = true;
}

} // namespace

void SignalWatch::Install() {
    if (pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("terminal: cannot make a pipe for the signals: ") +
                                 std::strerror(errno));
    }
    for (int sig : kEndSignals)
        Catch(sig, false);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
        Catch(sig, false);
    for (int sig : kStopSignals)
        Catch(sig, false);
    for (int sig : {SIGINT, SIGWINCH, SIGCONT})
        Catch(sig, false);
    for (int sig : kFaultSignals)
        Catch(sig, true);
}

void SignalWatch::Remove() {
    g_faultLength = 0;
    g_shellModesSaved = 0;
    for (std::size_t i = 0; i < g_installed.size(); ++i) {
        if (g_installed[i]) sigaction(static_cast<int>(i), &g_oldActions[i], nullptr);
        g_installed[i] = false;
    }
    for (int& fd : g_pipe) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

int SignalWatch::WakeFd() const {
    return g_pipe[0];
}

std::vector<int> SignalWatch::Take() {
    std::vector<int> caught;
    unsigned char sigs[64];
    ssize_t n;
    while ((n = read(g_pipe[0], sigs, sizeof sigs)) > 0)
        caught.insert(caught.end(), sigs, sigs + n);
    return caught;
}

void SignalWatch::SetFaultBytes(std::string_view bytes) {
    g_faultLength = 0;
    if (bytes.empty() || bytes.size() > g_faultBytes.size()) return;
    std::memcpy(g_faultBytes.data(), bytes.data(), bytes.size());
    g_faultLength = static_cast<sig_atomic_t>(bytes.size());
}

void SignalWatch::SaveShellModes() {
    if (tcgetattr(STDIN_FILENO, &g_shellModes) == 0) g_shellModesSaved = 1;
}

void SignalWatch::ForgetShellModes() {
    g_shellModesSaved = 0;
}

bool SignalWatch::IsStop(int sig) {
    return std::find(std::begin(kStopSignals), std::end(kStopSignals), sig) !=
           std::end(kStopSignals);
}

void RaiseWithDefaultAction(int sig) {
    struct sigaction dfl{}, ours{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, &ours);
    raise(sig);
    sigaction(sig, &ours, nullptr);
}

void WaitForForeground() {
    struct sigaction now{};
    if (sigaction(SIGTTOU, nullptr, &now) != 0 || Ignored(now)) return;
    const pid_t group = getpgrp();
    for (int i = 0; i < 1000; ++i) {
        const pid_t fg = tcgetpgrp(STDIN_FILENO);
        if (fg < 0 || fg == group) return;
        RaiseWithDefaultAction(SIGTTOU);
    }
}

} // namespace hosts

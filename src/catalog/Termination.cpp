#include "catalog/Termination.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace velloran::catalog {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

int g_pipe[2] = {-1, -1};
std::atomic<bool> g_installed{false};

// Only async-signal-safe calls here: the watcher thread does the rest.
void OnSignal(int signal) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &number, 1);
    errno = saved;
}

void Install() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals) ::sigaction(signal, &action, nullptr);
}

void Watch() {
    for (;;) {
        unsigned char number = 0;
        const ssize_t got = ::read(g_pipe[0], &number, 1);
        if (got == 1) ::_exit(128 + number);
        if (got < 0 && errno == EINTR) continue;
        return;
    }
}

}  // namespace

void EndOnTerminationSignals() {
    if (g_installed.exchange(true)) return;
    if (::pipe2(g_pipe, O_CLOEXEC) != 0) {
        g_installed = false;
        return;
    }
    std::thread(Watch).detach();
    Install();
}

void ReclaimTerminationSignals() {
    if (g_installed) Install();
}

void ProtectSecrets() {
#ifdef __linux__
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
}

}  // namespace velloran::catalog

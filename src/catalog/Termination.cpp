#include "catalog/Termination.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace velloran::catalog {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
// How long the event loop has to answer a close request.
constexpr int kGraceMs = 5000;

int g_pipe[2] = {-1, -1};
std::atomic<bool> g_installed{false};
std::atomic<bool> g_answered{false};
std::mutex g_requestMutex;
std::function<void()> g_request;

sigset_t TerminationSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kSignals) sigaddset(&set, signal);
    return set;
}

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

void BlockInThisThread() {
    const sigset_t set = TerminationSet();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

// The next signal's number; 0 when none came within timeoutMs (-1: wait for ever).
int NextSignal(int timeoutMs) {
    for (;;) {
        pollfd ready{g_pipe[0], POLLIN, 0};
        const int polled = ::poll(&ready, 1, timeoutMs);
        if (polled < 0 && errno == EINTR) continue;
        if (polled == 0) return 0;
        unsigned char number = 0;
        const ssize_t got = ::read(g_pipe[0], &number, 1);
        if (got == 1) return number;
        if (got < 0 && errno == EINTR) continue;
        return -1;
    }
}

void Watch() {
    // The one thread that takes the signals (unless another unblocks them again).
    const sigset_t set = TerminationSet();
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    for (;;) {
        const int number = NextSignal(-1);
        if (number < 0) return;
        std::function<void()> request;
        {
            std::lock_guard<std::mutex> lock(g_requestMutex);
            request = g_request;
        }
        if (!request) ::_exit(128 + number);
        g_answered = false;
        request();
        // A second signal, or no answer in time, ends the process as without a request.
        const int again = NextSignal(kGraceMs);
        if (again > 0) ::_exit(128 + again);
        if (again < 0 || !g_answered) ::_exit(128 + number);
    }
}

}  // namespace

void EndOnTerminationSignals() {
    if (g_installed.exchange(true)) return;
    if (::pipe2(g_pipe, O_CLOEXEC) != 0) {
        g_installed = false;
        return;
    }
    // Threads inherit the block: only the watcher takes the signals. One that lands in a
    // thread of the embedded engine can leave its detach spinning for ever.
    BlockInThisThread();
    Install();
    std::thread(Watch).detach();
}

void CloseOnTerminationSignals(std::function<void()> request) {
    std::lock_guard<std::mutex> lock(g_requestMutex);
    g_request = std::move(request);
}

void AnswerTerminationRequest() {
    g_answered = true;
}

void ReclaimTerminationSignals() {
    if (!g_installed) return;
    BlockInThisThread();
    Install();
}

void ProtectSecrets() {
#ifdef __linux__
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
}

}  // namespace velloran::catalog

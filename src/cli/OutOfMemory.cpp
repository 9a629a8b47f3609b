/*
 * Ends the process when memory runs out, without unwinding or detaching. IsOutOfMemory recognises
 * the failure, and EndOutOfMemory writes straight to the standard error descriptor and exits with
 * the status stored by SetOutOfMemoryStatus. EndOutOfMemoryOnTermination routes a failed operator
 * new and an uncaught exception to the same end. That status is shared by every path, so it is set
 * before work starts.
 */
#include "cli/OutOfMemory.h"

#include "catalog/FirebirdError.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <unistd.h>

namespace velloran::cli {

namespace {

// Firebird's isc_virmemexh.
constexpr long kEngineOutOfMemory = 335544430;

// 1 until SetOutOfMemoryStatus changes it.
int g_status = 1;

// write(2) of a fixed string allocates nothing. A short write continues from where it stopped; an
// error or a zero-byte write gives up silently.
void Write(const char* text) {
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, text, left);
        if (n <= 0) return;
        text += n;
        left -= size_t(n);
    }
}

}  // namespace

bool IsOutOfMemory(const std::exception_ptr& failure) {
    if (!failure) return false;
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return true;
    } catch (const catalog::FirebirdError& e) {
        const std::vector<long>& codes = e.codes();
        return std::find(codes.begin(), codes.end(), kEngineOutOfMemory) != codes.end();
    } catch (...) {
    }
    return false;
}

void EndOutOfMemory(const std::exception_ptr& failure) {
    std::fflush(stdout);
    Write("velloran-doc: Not enough memory");
    try {
        std::rethrow_exception(failure);
    } catch (const catalog::FirebirdError& e) {
        // The engine's words, from the string the error already holds.
        Write(" (");
        Write(e.what());
        Write(")");
    } catch (...) {
    }
    Write(".\n");
    // _Exit runs no atexit handlers or static destructors. Standard output was flushed first, so
    // its buffered text is kept.
    std::_Exit(g_status);
}

void SetOutOfMemoryStatus(int status) {
    g_status = status;
}

void EndOutOfMemoryOnTermination() {
    std::set_new_handler([] {
        std::fflush(stdout);
        Write("velloran-doc: Not enough memory.\n");
        std::_Exit(g_status);
    });
    // previous is the handler that was set before, kept static so the capture-less lambda can call
    // it. abort follows if previous returns or there is none.
    static const std::terminate_handler previous = std::set_terminate([] {
        const std::exception_ptr failure = std::current_exception();
        if (IsOutOfMemory(failure)) EndOutOfMemory(failure);
        if (previous) previous();
        std::abort();
    });
}

}  // namespace velloran::cli

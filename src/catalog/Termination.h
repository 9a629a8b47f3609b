#pragma once

#include <functional>

namespace velloran::catalog {

// Makes SIGINT, SIGTERM and SIGHUP end the process at once, also while a query, an attachment
// or a read blocks and after the Firebird client library installed its own handlers for them
// (which let the process run on): a watcher thread exits with 128 + the signal's number. The
// signals are blocked in the calling thread and so in every thread it starts afterwards; only
// the watcher takes them.
// Output files are written through temporary files renamed at the end, so the files of an
// earlier run stay as they were. Call once, early in main.
void EndOnTerminationSignals();

// Makes a termination signal call `request` (on the watcher thread) instead of ending the
// process at once: `request` hands a clean close to the program's event loop, which calls
// AnswerTerminationRequest when it gets to it. When the loop does not answer within a few
// seconds (blocked in a query, an attachment or a read), or on a second signal, the process
// ends as EndOnTerminationSignals says. An empty `request` goes back to ending at once.
void CloseOnTerminationSignals(std::function<void()> request);
void AnswerTerminationRequest();

// Puts the handlers and the calling thread's block of EndOnTerminationSignals back: the client
// library replaces the handlers when it attaches a database (and its engine starts threads
// then, which inherit the caller's block), and Qt WebEngine may unblock them in the thread that
// starts it. Does nothing when they were never installed.
void ReclaimTerminationSignals();

// Marks the process as not dumpable: no core file and no other process of the user can read
// a password from its memory. Call before a password is read.
void ProtectSecrets();

}  // namespace velloran::catalog

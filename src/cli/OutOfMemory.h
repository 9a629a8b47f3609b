#pragma once

#include <exception>

namespace velloran::cli {

// Whether the failure is the process running out of memory: std::bad_alloc, or the
// Firebird engine's "unable to allocate memory from operating system".
bool IsOutOfMemory(const std::exception_ptr& failure);

// Ends the process for want of memory: the message (with the failure's own words when it
// has any) is written without allocating, and nothing is torn down. An embedded engine
// that has run out of memory can crash in a detach, and a read-only run leaves nothing
// behind that a detach would have to put right: the system closes the files.
[[noreturn]] void EndOutOfMemory(const std::exception_ptr& failure);

// The exit status EndOutOfMemory ends with: 1 unless set (diff and coverage take 2, since
// their 1 means a difference or a shortfall).
void SetOutOfMemoryStatus(int status);

// Makes an exception that no one catches end the process as above when it is a want of
// memory (a reading thread's, say) instead of aborting it; and a failed operator new end
// it at once, before any unwinding: Qt's containers are not safe to destroy after an
// allocation failed inside them.
void EndOutOfMemoryOnTermination();

}  // namespace velloran::cli

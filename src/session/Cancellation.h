#pragma once

#include <atomic>
#include <exception>

namespace velloran::session {

// RunCancelled ends a run that the user stopped. It is no failure: front ends
// show no error for it.
class RunCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "Cancelled"; }
};

// CancelFlag is raised on one thread and checked by a run on another, between
// the run's steps.
class CancelFlag {
public:
    void raise() { m_raised.store(true); }
    void lower() { m_raised.store(false); }
    bool raised() const { return m_raised.load(); }
    // Throws RunCancelled once the flag is raised.
    void check() const {
        if (raised()) throw RunCancelled();
    }

private:
    std::atomic<bool> m_raised{false};
};

}  // namespace velloran::session

#pragma once

#include <QString>
#include <stdexcept>

namespace velloran {

// Error is the one failure type of the program: a user-readable message. Every
// layer throws it (or a kind of it); the front ends show it.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

}  // namespace velloran

#pragma once

#include "common/Error.h"

#include <vector>

namespace velloran::catalog {

// FirebirdError carries the engine's error-code vector; ErrorCode is its first code.
class FirebirdError : public Error {
public:
    FirebirdError(const QString& message, std::vector<long> codes)
        : Error(message), m_codes(std::move(codes)) {}
    long ErrorCode() const { return m_codes.empty() ? 0 : m_codes.front(); }
    const std::vector<long>& codes() const { return m_codes; }

private:
    std::vector<long> m_codes;
};

// The code the client reports first for any error of a dynamic SQL statement.
constexpr long kDsqlError = 335544569;

}  // namespace velloran::catalog

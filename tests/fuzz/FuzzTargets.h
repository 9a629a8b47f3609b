#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>

// The fuzz targets: each takes one input, runs the code under test and checks its properties.
// libFuzzer drives them (FuzzMain.cpp); the regression test replays every kept input.
namespace velloran::fuzz {

int FuzzDescriptionsFile(const uint8_t* data, size_t size);
int FuzzFormatDescription(const uint8_t* data, size_t size);
int FuzzHtmlWriter(const uint8_t* data, size_t size);
int FuzzQuoteSqlString(const uint8_t* data, size_t size);
int FuzzSchemaJson(const uint8_t* data, size_t size);
int FuzzScrambler(const uint8_t* data, size_t size);

// Reports a broken property. Under libFuzzer it aborts, so the input is kept as a crash;
// in the regression test it throws, so the failure names the input.
[[noreturn]] void Fail(const char* property, const std::string& detail);

// The input as text: a first byte with its lowest bit clear makes the rest UTF-16 units
// (two bytes each, so lone surrogates and noncharacters occur too); otherwise the rest is
// decoded as UTF-8.
QString TextFrom(const uint8_t* data, size_t size);

// A printable form of a text for failure messages: non-ASCII units as \uXXXX.
std::string Printable(const QString& text);

}  // namespace velloran::fuzz

#define FUZZ_CHECK(condition, detail)                                 \
    do {                                                              \
        if (!(condition)) ::velloran::fuzz::Fail(#condition, detail); \
    } while (false)

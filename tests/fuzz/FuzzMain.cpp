// The libFuzzer entry of one target; VELLORAN_FUZZ_ENTRY names the target function.
#include "FuzzTargets.h"

#include <cstdio>
#include <cstdlib>

namespace velloran::fuzz {

void Fail(const char* property, const std::string& detail) {
    std::fprintf(stderr, "property broken: %s\n%s\n", property, detail.c_str());
    std::abort();
}

}  // namespace velloran::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return velloran::fuzz::VELLORAN_FUZZ_ENTRY(data, size);
}

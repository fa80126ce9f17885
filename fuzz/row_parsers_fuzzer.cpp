// Gives a run of rows to the worksheet scanner and to expat: where the scanner does not
// decline, both must read the same cells (row_parsers_differ.h). The inputs it keeps belong in
// tests/fuzz-corpus/rows, which the test suite replays.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "row_parsers_differ.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view run(reinterpret_cast<const char*>(data), size);
    for (bool rowKnown : {false, true}) {
        tabrix::row_parsers::Outcome outcome = tabrix::row_parsers::Compare(run, rowKnown);
        if (!outcome.difference.empty()) {
            std::fprintf(stderr, "%s\n", outcome.difference.c_str());
            __builtin_trap();
        }
    }
    return 0;
}

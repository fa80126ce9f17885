// Feeds arbitrary bytes to the compound-file layer alone: finds the workbook stream and reads
// all of it through windows of several sizes, as the record reader does. A refusal must say
// why; a stream the container opened must give its bytes, or refuse a read, never crash.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "fuzz_support.h"
#include "spreadsheet/xls/ole2_container.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::unique_ptr<tabrix::WorkbookStream> stream;
    std::string error;
    const tabrix::ContainerStatus status =
        tabrix::WorkbookStream::Open(std::span<const std::uint8_t>(data, size), &stream, &error);
    if (status != tabrix::ContainerStatus::kOk) {
        if (status != tabrix::ContainerStatus::kNotCompoundFile && error.empty())
            tabrix::fuzz::Fail("a refused compound file must say why");
        return 0;
    }
    if (!stream)
        tabrix::fuzz::Fail("an opened compound file without its stream");
    const std::uint64_t length = stream->Size();
    unsigned sum = 0;
    for (const std::size_t step : {std::size_t{4}, std::size_t{8224}, std::size_t{300000}}) {
        for (std::uint64_t at = 0; at < length; at += step) {
            const std::size_t count =
                static_cast<std::size_t>(std::min<std::uint64_t>(step, length - at));
            const std::uint8_t* bytes = stream->Fetch(at, count);
            if (!bytes)
                break;  // the sector chain ends early: the record reader reports it
            sum += bytes[0] + bytes[count - 1];
        }
    }
    if (stream->Fetch(length, 1) != nullptr)
        tabrix::fuzz::Fail("a read past the stream's end");
    return static_cast<int>(sum & 0);
}

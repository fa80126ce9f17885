#include "foundation/process_buffers.h"

#include "foundation/static_setup.h"

namespace tabrix {

namespace {

TextBuffer* scratchBuffer = nullptr;

}  // namespace

TextBuffer* formatBuffer = nullptr;
TextBuffer* formatBuffer2 = nullptr;

void AllocateScratchBuffer() {
    if (!scratchBuffer)
        scratchBuffer = new TextBuffer(kScratchBufferSize);
}

TextBuffer& ScratchBuffer() {
    AllocateScratchBuffer();
    return *scratchBuffer;
}

TextBuffer& FormatBuffer() {
    if (!formatBuffer)
        formatBuffer = new TextBuffer(kFormatBufferSize);
    return *formatBuffer;
}

TextBuffer& FormatBuffer2() {
    if (!formatBuffer2)
        formatBuffer2 = new TextBuffer(kFormatBufferSize);
    return *formatBuffer2;
}

}  // namespace tabrix

// The process-wide work buffers. None is guarded: a user fills and consumes one within a
// single step and keeps no text in it across a call into code that may use the same buffer.
#pragma once

#include "foundation/text_buffer.h"

namespace tabrix {

constexpr std::uint32_t kScratchBufferSize = 64000;
constexpr std::uint32_t kFormatBufferSize = 65536;

// Allocated first thing at program start, never freed.
void AllocateScratchBuffer();
TextBuffer& ScratchBuffer();
// Created by the static set-up; left to the end of the process.
TextBuffer& FormatBuffer();
TextBuffer& FormatBuffer2();

}  // namespace tabrix

// A scanner for the narrow grammar of a worksheet's rows, several times faster than expat on
// them. It reads a run of rows (the bytes between <sheetData> and </sheetData>) and calls the
// handler exactly as expat would for "<sheetData>" + run + "</sheetData>": the same element
// starts and ends, names without their prefix, the same attributes and the same character data.
//
// It takes only what it can read with certainty: tags with ASCII names (one prefix at most),
// attribute values without references or line breaks, text with the five predefined entities
// and character references, valid UTF-8. Anything else (a reference it does not know, CDATA, a comment, a processing
// instruction, a carriage return, a malformed tag, a handler failure, ...) makes it decline,
// and the caller gives the run to expat, so behaviour never depends on which parser ran.
#pragma once

#include <cstddef>

namespace tabrix {

class XmlHandler;

enum class RowScan {
    kDone,       // every event delivered; the run was well-formed as far as XML goes
    kDeclined,   // something the scanner does not read: parse the run with expat
    kStructure,  // markup that may hide element boundaries (<! or <?), an end tag that closes
                 // more than the run opened, or an element left open at the run's end
};

// Scans the run for `handler`. After kDeclined or kStructure the handler has seen a prefix of
// the events and must be thrown away.
RowScan ScanRows(const char* data, std::size_t size, XmlHandler& handler);

// True when the run holds tags and text only (no <! or <?), and its elements close at the
// depth where they opened: a run cut between whole elements. Checks markup only.
bool WholeElements(const char* data, std::size_t size);

// One past the '>' of the last row end tag ("</row>", or with a prefix) in data[0, size), or 0
// when there is none.
std::size_t LastRowEnd(const char* data, std::size_t size);

}  // namespace tabrix

// Reads a part whose root holds a long list of like elements (the shared strings' <si> items)
// with the row scanner instead of expat: the declaration and the root's start tag go to expat,
// the items to the scanner in runs cut after an item's end tag, and what follows the last item
// to expat again. The handler also sees a "sheetData" start and end around each run (the
// scanner's frame), which it must ignore.
//
// It reads only parts in the form every writer stores them: UTF-8, no DOCTYPE, comment or
// processing instruction before the root. On anything else, or on any failure at all, it
// declines, and the caller reads the part with expat on a fresh handler: the errors and their
// line numbers are always expat's, so behaviour never depends on which parser ran.
#pragma once

#include <string_view>

namespace tabrix {

class XmlHandler;
class ZipArchive;

// True when every event of the part went to `handler` and the part was well-formed; false when
// the scanner declined (the handler has then seen a prefix of the events: throw it away).
bool ScanElementRuns(ZipArchive& archive, std::string_view part, std::string_view root,
                     std::string_view item, XmlHandler& handler);

}  // namespace tabrix

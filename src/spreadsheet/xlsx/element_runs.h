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

#include <functional>
#include <memory>
#include <string_view>

namespace tabrix {

class XmlHandler;
class ZipArchive;

// The handlers of the runs, which are scanned on several threads: `make` gives the handler of
// the next run (called in part order on the reading thread), `take` receives it after its run
// was scanned, in part order; its false declines the part.
struct ElementRunHandlers {
    std::function<std::unique_ptr<XmlHandler>()> make;
    std::function<bool(XmlHandler&)> take;
};

// True when every event of the part went to the handlers (the declaration, the root's start
// tag and what follows the last item to `outer`, the items to the run handlers) and the part
// was well-formed; false when the scanner declined (the handlers have then seen a part of the
// events: throw them away).
bool ScanElementRuns(ZipArchive& archive, std::string_view part, std::string_view root,
                     std::string_view item, XmlHandler& outer, const ElementRunHandlers& runs);

}  // namespace tabrix

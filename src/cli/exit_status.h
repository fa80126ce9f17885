// The program's exit statuses.
#pragma once

namespace tabrix {

enum ExitStatus : int {
    kExitConverted = 0,     // everything asked was converted
    kExitSourceFailed = 1,  // a single named workbook could not be opened and no log is open;
                            // the process ends at once and the settings are not saved
    kExitNothingDone = 2,   // nothing could be converted: no source, no output, no type, no match
    kExitPartlyFailed = 3,  // the batch ran, but a workbook or an output failed
};

}  // namespace tabrix

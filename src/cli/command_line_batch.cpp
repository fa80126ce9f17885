#include "cli/command_line_batch.h"

#include "cli/exit_status.h"
#include "platform/messages.h"

namespace tabrix {

int CommandLineBatch(const std::vector<std::string>& /*arguments*/) {
    // The converting batch is not part of this build yet; say so instead of pretending.
    ShowMessage("command-line conversion is not available in this build yet");
    return kExitNothingDone;
}

}  // namespace tabrix

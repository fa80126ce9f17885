// Compiled into the program itself (not into the library), so that it is always linked: it
// makes the wizard the one that an empty command line opens.
#include "cli/program_entry.h"
#include "wizard/wizard_entry.h"

namespace {

[[maybe_unused]] const bool wizardSet = (tabrix::SetWizardEntry(tabrix::RunWizardWindow), true);

}  // namespace

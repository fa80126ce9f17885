// The program entry: start-up, the choice of run mode, and the settings save at exit.
#pragma once

#include <string>
#include <vector>

namespace tabrix {

// Runs the program on its arguments (without the program name) and returns the exit status.
// REQUIRES: StaticSetUp has run.
int ProgramEntry(const std::vector<std::string>& arguments);

// True when the argument is one of the history commands (/clearhistory, /historyto:F,
// /historytoadd:F).
bool IsHistoryCommand(const std::string& argument);

// The wizard that an empty command line opens: runs it until it closes and returns the exit
// status. A program built with the wizard sets it before ProgramEntry runs; without one, an
// empty command line prints the usage and fails.
using WizardEntry = int (*)();
void SetWizardEntry(WizardEntry entry);

}  // namespace tabrix

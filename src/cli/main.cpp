// tbrx: converts Excel workbooks headlessly from a command line, or through the wizard.
#include <clocale>
#include <csignal>
#include <string>
#include <vector>

#include "cli/program_entry.h"
#include "foundation/static_setup.h"
#include "source/source_table.h"

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    // A write past the file-size limit must fail like a full disk, not kill the process.
    std::signal(SIGXFSZ, SIG_IGN);
    tabrix::StaticSetUp(tabrix::DestroySourceTable);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const int status = tabrix::ProgramEntry(arguments);
    tabrix::StaticTearDown();
    return status;
}

// tbrx: converts Excel workbooks headlessly from a command line, or through the wizard.
#include <malloc.h>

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
#ifdef M_ARENA_MAX
    // The parser and layout threads allocate little while they work; an arena of their own each
    // would keep what they freed, and the peak, several megabytes higher.
    mallopt(M_ARENA_MAX, 2);
#endif
    tabrix::StaticSetUp(tabrix::DestroySourceTable);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const int status = tabrix::ProgramEntry(arguments);
    tabrix::StaticTearDown();
    return status;
}

// tbrx: converts Excel workbooks headlessly from a command line, or through the wizard.
#include <clocale>
#include <string>
#include <vector>

#include "cli/program_entry.h"
#include "foundation/static_setup.h"
#include "source/source_table.h"

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    tabrix::StaticSetUp(tabrix::DestroySourceTable);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const int status = tabrix::ProgramEntry(arguments);
    tabrix::StaticTearDown();
    return status;
}

// Prints where this executable finds the program's data files, as the program does from the
// same place: copied into an installed bin folder it shows what the installed program finds.
#include <cstdio>

#include "platform/data_files.h"

int main() {
    std::printf("help=%s\n", tabrix::HelpPageFile().c_str());
    std::printf("translation=%s\n", tabrix::TranslationFile("tabrix_de.qm").c_str());
    std::printf("removal=%s\n", tabrix::HelpPageAddress("removing").c_str());
    return 0;
}

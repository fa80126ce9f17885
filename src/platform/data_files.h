// The program's own data files (help page, translations), found from where the program lies,
// so that an install under any prefix works and the build tree works without installing.
#pragma once

#include <string>

namespace tabrix {

// The help page: <prefix>/share/tabrix/help/index.html beside the program's bin folder, or
// docs/help/index.html in the build tree. Empty when neither exists.
std::string HelpPageFile();
// A translation such as "tabrix_de.qm": <prefix>/share/tabrix/translations/NAME, or NAME beside
// the program in the build tree. Empty when neither exists.
std::string TranslationFile(const std::string& name);
// The address of a section of the help page ("file:///.../index.html#removing"), the path
// percent-encoded; empty when the page is missing.
std::string HelpPageAddress(const std::string& section);

}  // namespace tabrix

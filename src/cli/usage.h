// The texts of --help and --version.
#pragma once

#include <string>

namespace tabrix {

// "Tabrix v8.51"
std::string BannerText();
// The usage: the call forms, the options grouped by purpose, and the exit statuses.
std::string UsageText();

}  // namespace tabrix

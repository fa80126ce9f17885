#include "support/book_oracle.h"

#include <sys/wait.h>

#include <array>
#include <memory>

namespace tabrix::testing {

namespace {

std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string Command(const std::string& path, const char* extra) {
    return "/usr/bin/python3 " +
           Quoted(std::string(TABRIX_FIXTURES) + "/../support/book_oracle.py") + " " +
           Quoted(path) + extra;
}

}  // namespace

bool OracleAvailable(const std::string& path) {
    // The module alone is asked, so that a fault of the dump script fails the test.
    const bool xls = path.size() >= 4 && path.compare(path.size() - 4, 4, ".xls") == 0;
    const std::string command = std::string("/usr/bin/python3 -c 'import ") +
                                (xls ? "xlrd" : "openpyxl") + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string OracleDump(const std::string& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((Command(path, "") + " 2>&1").c_str(), "r"),
                                               pclose);
    if (!pipe)
        return "error: the oracle cannot be started";
    std::string text;
    std::array<char, 65536> chunk;
    std::size_t n;
    while ((n = fread(chunk.data(), 1, chunk.size(), pipe.get())) > 0)
        text.append(chunk.data(), n);
    return text;
}

}  // namespace tabrix::testing

#include "spreadsheet/file_signature.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "spreadsheet/little_endian.h"
namespace tabrix {

namespace {

// A BOF of the three old forms: its id, a payload of the length these forms write (4 for
// BIFF2, 6 for BIFF3-4; some writers add a few bytes) and a known substream kind. Text files
// rarely begin with a TAB and a NUL, but the kind makes a chance match far less likely still.
bool IsEarlyBof(const std::uint8_t* p) {
    const std::uint16_t id = U16At(p);
    if (id != 0x0009 && id != 0x0209 && id != 0x0409)
        return false;
    const std::uint16_t length = U16At(p + 2);
    if (length < 4 || length > 20)
        return false;
    switch (U16At(p + 6)) {
        case 0x0010:  // worksheet
        case 0x0020:  // chart
        case 0x0040:  // macro sheet
        case 0x0100:  // BIFF4 workbook
            return true;
        default:
            return false;
    }
}

// What the first bytes of a file that is no workbook show, for its error text.
const char* KindOfText(const std::uint8_t* head, std::size_t size) {
    if (size >= 4 && std::memcmp(head, "%PDF", 4) == 0)
        return "a PDF document";
    std::size_t at = size >= 3 && std::memcmp(head, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    while (at < size &&
           (head[at] == ' ' || head[at] == '\t' || head[at] == '\r' || head[at] == '\n'))
        ++at;
    if (at < size && head[at] == '<')
        return "HTML or XML text";
    for (std::size_t i = at; i < size; ++i) {
        const std::uint8_t c = head[i];
        if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c >= 0x7F)
            return nullptr;
    }
    return "text";
}

}  // namespace

FileSignature SignatureOf(std::span<const std::uint8_t> head) {
    static constexpr std::uint8_t kCompound[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (head.size() < kSignatureBytes)
        return FileSignature::kUnknown;
    if (std::memcmp(head.data(), kCompound, sizeof kCompound) == 0)
        return FileSignature::kCompoundFile;
    if (head[0] == 'P' && head[1] == 'K' && head[2] == 0x03 && head[3] == 0x04)
        return FileSignature::kZipPackage;
    if (IsEarlyBof(head.data()))
        return FileSignature::kBiffStream;
    return FileSignature::kUnknown;
}

FileSignature FileSignatureOf(const std::string& path) {
    // Non-blocking, so that opening a FIFO does not wait for a writer; it is refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return FileSignature::kUnknown;
    struct stat info {};
    std::uint8_t head[kSignatureBytes];
    ssize_t got = -1;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        do {
            got = ::pread(fd, head, sizeof head, 0);
        } while (got < 0 && errno == EINTR);
    }
    ::close(fd);
    if (got < static_cast<ssize_t>(sizeof head))
        return FileSignature::kUnknown;
    return SignatureOf(head);
}

std::string UnknownFormText(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::string();
    struct stat info {};
    std::uint8_t head[kSignatureBytes];
    ssize_t got = -1;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        do {
            got = ::pread(fd, head, sizeof head, 0);
        } while (got < 0 && errno == EINTR);
    }
    ::close(fd);
    if (got < 0)
        return std::string();
    if (got == 0)
        return "the file is empty";
    if (got < static_cast<ssize_t>(sizeof head))
        return "the file is too short to be a workbook (" + std::to_string(got) + " bytes)";
    std::string bytes;
    for (std::uint8_t b : head) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%s%02X", bytes.empty() ? "" : " ", b);
        bytes += hex;
    }
    const char* kind = KindOfText(head, sizeof head);
    return std::string("not a workbook (it starts with ") + bytes + (kind ? ", " : "") +
           (kind ? kind : "") +
           "; an .xls file starts with D0 CF 11 E0 A1 B1 1A E1, an .xlsx file with 50 4B 03 04)";
}

}  // namespace tabrix

// Builders for .xls files made in memory: BIFF records, a workbook stream with its sheets, and
// a minimal compound file around it whose sector layout is known, so that tests can break it
// on purpose.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tabrix::xlstest {

inline std::string U8(std::uint8_t v) {
    return std::string(1, static_cast<char>(v));
}

inline std::string U16(std::uint16_t v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

inline std::string U32(std::uint32_t v) {
    return U16(static_cast<std::uint16_t>(v)) + U16(static_cast<std::uint16_t>(v >> 16));
}

inline std::string F64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return U32(static_cast<std::uint32_t>(bits)) + U32(static_cast<std::uint32_t>(bits >> 32));
}

// One record; the length is taken from the payload unless `declared` is given.
inline std::string Record(std::uint16_t id, std::string_view payload, int declared = -1) {
    return U16(id) + U16(static_cast<std::uint16_t>(declared < 0 ? payload.size() : declared)) +
           std::string(payload);
}

inline std::string Bof(std::uint16_t kind, std::uint16_t version = 0x0600) {
    return Record(0x0809,
                  U16(version) + U16(kind) + U16(0x0DBB) + U16(0x07CC) + U32(0) + U32(0x0206));
}

inline std::string Eof() {
    return Record(0x000A, "");
}

inline std::string Cell(std::uint16_t row, std::uint16_t col, std::uint16_t xf = 0) {
    return U16(row) + U16(col) + U16(xf);
}

// A BIFF8 string with a 2-byte count: compressed when `wide` is false (Latin-1 bytes given),
// otherwise the UTF-16 units.
inline std::string Compressed(std::string_view latin1) {
    return U16(static_cast<std::uint16_t>(latin1.size())) + U8(0) + std::string(latin1);
}

inline std::string Wide(const std::vector<std::uint16_t>& units) {
    std::string out = U16(static_cast<std::uint16_t>(units.size())) + U8(1);
    for (std::uint16_t unit : units)
        out += U16(unit);
    return out;
}

inline std::string Number(std::uint16_t row, std::uint16_t col, double value) {
    return Record(0x0203, Cell(row, col) + F64(value));
}

struct SheetBody {
    std::string name;
    std::string records;  // between the sheet's BOF and EOF
    std::uint8_t visibility = 0;
};

// A workbook stream: the globals (BOF, `globals`, one BOUNDSHEET per sheet, EOF) and each
// sheet's substream, BOUNDSHEET offsets filled in. `version` 0x0500 makes a BIFF5 stream.
inline std::string BookStream(std::string_view globals, const std::vector<SheetBody>& sheets,
                              std::uint16_t version = 0x0600) {
    std::string out = Bof(0x0005, version) + std::string(globals);
    std::vector<std::size_t> offsetAt;
    for (const SheetBody& sheet : sheets) {
        offsetAt.push_back(out.size() + 4);
        std::string name =
            version == 0x0600
                ? U8(static_cast<std::uint8_t>(sheet.name.size())) + U8(0) + sheet.name
                : U8(static_cast<std::uint8_t>(sheet.name.size())) + sheet.name;
        out += Record(0x0085, U32(0) + U8(sheet.visibility) + U8(0) + name);
    }
    out += Eof();
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const std::string offset = U32(static_cast<std::uint32_t>(out.size()));
        out.replace(offsetAt[i], 4, offset);
        out += Bof(0x0010, version) + sheets[i].records + Eof();
    }
    return out;
}

// Where the compound file below puts things: the stream fills sectors 0..n-1 (padded to at
// least 4096 bytes, so that it does not belong in the mini stream), then the directory sector,
// then the FAT sector. Sector s starts at file offset 512 * (s + 1).
struct CompoundLayout {
    std::size_t dataSectors = 0;
    std::size_t FatOffset() const { return 512 * (dataSectors + 2); }
    std::size_t DirectoryOffset() const { return 512 * (dataSectors + 1); }
};

inline std::string CompoundFile(const std::string& streamName, std::string stream,
                                CompoundLayout* layout = nullptr) {
    const std::size_t streamSize = std::max<std::size_t>(stream.size(), 4096);
    stream.resize(streamSize, '\0');
    const std::size_t dataSectors = (streamSize + 511) / 512;
    stream.resize(dataSectors * 512, '\0');
    if (layout)
        layout->dataSectors = dataSectors;
    constexpr std::uint32_t kEnd = 0xFFFFFFFE, kFatSect = 0xFFFFFFFD, kFree = 0xFFFFFFFF;
    // One FAT sector holds 128 entries: data, directory and itself.
    std::string fat;
    for (std::size_t i = 0; i + 1 < dataSectors; ++i)
        fat += U32(static_cast<std::uint32_t>(i + 1));
    fat += U32(kEnd);      // last data sector
    fat += U32(kEnd);      // directory
    fat += U32(kFatSect);  // the FAT sector
    while (fat.size() < 512)
        fat += U32(kFree);

    auto entry = [](const std::string& name, std::uint8_t type, std::uint32_t child,
                    std::uint32_t start, std::uint32_t size) {
        std::string e;
        for (char c : name)
            e += U16(static_cast<unsigned char>(c));
        if (!name.empty())
            e += U16(0);
        const std::uint16_t nameBytes = static_cast<std::uint16_t>(e.size());
        e.resize(64, '\0');
        e += U16(nameBytes) + U8(type) + U8(1) + U32(kFree) + U32(kFree) + U32(child);
        e += std::string(16 + 4 + 16, '\0');
        e += U32(start) + U32(size) + U32(0);
        return e;
    };
    std::string directory = entry("Root Entry", 5, 1, kEnd, 0) +
                            entry(streamName, 2, kFree, 0, static_cast<std::uint32_t>(streamSize)) +
                            entry("", 0, kFree, 0, 0) + entry("", 0, kFree, 0, 0);

    std::string header = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    header += std::string(16, '\0');
    header += U16(0x3E) + U16(3) + U16(0xFFFE) + U16(9) + U16(6) + std::string(6, '\0');
    header += U32(0) + U32(1) + U32(static_cast<std::uint32_t>(dataSectors)) + U32(0) + U32(4096) +
              U32(kEnd) + U32(0) + U32(kEnd) + U32(0);
    header += U32(static_cast<std::uint32_t>(dataSectors + 1));
    while (header.size() < 512)
        header += U32(kFree);
    return header + stream + directory + fat;
}

inline void PutU32(std::string& file, std::size_t at, std::uint32_t v) {
    file.replace(at, 4, U32(v));
}

}  // namespace tabrix::xlstest

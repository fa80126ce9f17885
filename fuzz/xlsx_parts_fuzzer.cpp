// Feeds arbitrary text as the parts of an .xlsx package (stored uncompressed, so every mutation
// reaches the XML parsers instead of failing a checksum), loads it twice (one parser per sheet,
// then rows cut into tiny runs for several parsers) and requires both loads to agree.
//
// Input: the parts in the order below, separated by the line "--part--"; parts not given take
// a small default.
#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/book.h"
#include "spreadsheet/xlsx/row_runs.h"
#include "spreadsheet/xlsx/xlsx_book.h"

namespace {

struct Part {
    const char* name;
    const char* fallback;
};

const Part kParts[] = {
    {"xl/worksheets/sheet1.xml",
     "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row></sheetData>"
     "</worksheet>"},
    {"xl/sharedStrings.xml", "<sst><si><t>a</t></si><si><r><t>b</t></r></si></sst>"},
    {"xl/styles.xml",
     "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy\"/></numFmts>"
     "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"14\"/></cellXfs>"
     "</styleSheet>"},
    {"xl/workbook.xml",
     "<workbook xmlns:r=\"r\"><workbookPr/><sheets><sheet name=\"S\" r:id=\"rId1\"/>"
     "<sheet name=\"T\" state=\"hidden\" r:id=\"rId4\"/></sheets></workbook>"},
    {"xl/worksheets/sheet2.xml", "<worksheet><sheetData/></worksheet>"},
    {"xl/_rels/workbook.xml.rels",
     "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" "
     "Target=\"worksheets/sheet1.xml\"/>"
     "<Relationship Id=\"rId2\" Type=\"x/sharedStrings\" Target=\"sharedStrings.xml\"/>"
     "<Relationship Id=\"rId3\" Type=\"x/styles\" Target=\"/xl/styles.xml\"/>"
     "<Relationship Id=\"rId4\" Type=\"x/worksheet\" Target=\"worksheets/sheet2.xml\"/>"
     "</Relationships>"},
    {"_rels/.rels",
     "<Relationships><Relationship Id=\"rId1\" Type=\"x/officeDocument\" "
     "Target=\"xl/workbook.xml\"/></Relationships>"},
};

std::string Zip(const std::vector<std::string_view>& texts) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(source);
    zip_t* archive = zip_open_from_source(source, ZIP_TRUNCATE, &error);
    for (std::size_t i = 0; i < sizeof kParts / sizeof kParts[0]; ++i) {
        std::string_view text = i < texts.size() ? texts[i] : kParts[i].fallback;
        zip_source_t* s = zip_source_buffer(archive, text.data(), text.size(), 0);
        zip_int64_t index = zip_file_add(archive, kParts[i].name, s, ZIP_FL_OVERWRITE);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    zip_close(archive);
    std::string bytes;
    if (zip_source_open(source) == 0) {
        char buffer[65536];
        zip_int64_t n;
        while ((n = zip_source_read(source, buffer, sizeof buffer)) > 0) {
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        zip_source_close(source);
    }
    zip_source_free(source);
    zip_error_fini(&error);
    return bytes;
}

std::string Walk(tabrix::Book& book) {
    std::string seen;
    tabrix::DateParts parts;
    for (int i = 0; i < book.SheetCount(); ++i) {
        tabrix::Sheet* sheet = book.GetSheet(i);
        seen += sheet->Name() + '\n' + std::to_string(sheet->Hidden()) + ' ' +
                std::to_string(sheet->LastRow()) + ' ' + std::to_string(sheet->LastCol()) + '\n';
        int rows = sheet->LastRow() < 64 ? sheet->LastRow() : 64;
        int cols = sheet->LastCol() < 64 ? sheet->LastCol() : 64;
        for (int r = -1; r <= rows; ++r) {
            for (int c = -1; c <= cols; ++c) {
                int type = sheet->CellType(r, c);
                const tabrix::Format* format = nullptr;
                double v = sheet->ReadNum(r, c, &format);
                char number[32];
                std::snprintf(number, sizeof number, "%.17g", v);
                seen += std::to_string(type) + ':' + number + ':';
                if (format) {
                    const char* custom = book.CustomNumFormat(format->numFormatId);
                    seen += std::to_string(format->numFormatId) + (custom ? custom : "");
                }
                if (type == tabrix::kCellString) {
                    std::size_t length = 0;
                    const char* text = sheet->ReadStr(r, c, &length);
                    if (text == nullptr || text[length] != '\0')
                        __builtin_trap();
                    seen.append(text, length);
                }
                seen += std::to_string(sheet->ReadBool(r, c));
                if (sheet->IsDate(r, c))
                    seen += std::to_string(book.DateUnpack(v, &parts));
                seen += ';';
            }
            seen += std::to_string(sheet->ColWidth(r)) + std::to_string(sheet->ColHidden(r));
        }
    }
    return seen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> texts;
    const std::string_view separator = "\n--part--\n";
    for (;;) {
        std::size_t at = input.find(separator);
        texts.push_back(input.substr(0, at));
        if (at == std::string_view::npos)
            break;
        input.remove_prefix(at + separator.size());
    }
    std::string zip = Zip(texts);

    tabrix::SetRowRunBytes(std::size_t{1} << 30);
    auto one = tabrix::CreateXlsxBook();
    int loaded = tabrix::LoadXlsxFromMemory(one.get(), zip.data(), zip.size(), "fuzz.xlsx");
    std::string seen = loaded ? Walk(*one) : std::string();

    // Two parsers, and six, which append the runs themselves.
    for (unsigned parsers : {2u, 6u}) {
        tabrix::SetRowRunBytes(64, parsers);
        auto runs = tabrix::CreateXlsxBook();
        int loadedInRuns =
            tabrix::LoadXlsxFromMemory(runs.get(), zip.data(), zip.size(), "fuzz.xlsx");
        if (loaded != loadedInRuns)
            __builtin_trap();
        if (loaded && Walk(*runs) != seen)
            __builtin_trap();
    }
    return 0;
}

// Feeds arbitrary text as the parts of an .xlsx package (stored uncompressed, so every mutation
// reaches the XML parsers instead of failing a checksum), loads it twice (one parser per sheet,
// then rows cut into tiny runs for several parsers), requires both loads to agree and converts
// the book into every output format.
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

#include "fuzz_support.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tabrix::fuzz::Sandbox();
    const std::string zip =
        Zip(tabrix::fuzz::SplitParts(std::string_view(reinterpret_cast<const char*>(data), size)));

    tabrix::SetRowRunBytes(std::size_t{1} << 30);
    auto one = tabrix::CreateXlsxBook();
    int loaded = tabrix::LoadXlsxFromMemory(one.get(), zip.data(), zip.size(), "fuzz.xlsx");
    std::string seen = loaded ? tabrix::fuzz::Walk(*one) : std::string();

    // Two parsers, and six, which append the runs themselves.
    for (unsigned parsers : {2u, 6u}) {
        tabrix::SetRowRunBytes(64, parsers);
        auto runs = tabrix::CreateXlsxBook();
        int loadedInRuns =
            tabrix::LoadXlsxFromMemory(runs.get(), zip.data(), zip.size(), "fuzz.xlsx");
        if (loaded != loadedInRuns)
            tabrix::fuzz::Fail("the loads in runs disagree on success");
        if (loaded && tabrix::fuzz::Walk(*runs) != seen)
            tabrix::fuzz::Fail("the loads in runs read other cells");
    }
    if (loaded)
        tabrix::fuzz::ConvertEverySheet(std::move(one), tabrix::fuzz::VariantOf(data, size));
    return 0;
}

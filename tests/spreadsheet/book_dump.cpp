#include "book_dump.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>

#include "spreadsheet/file_signature.h"

namespace tabrix::testing_dump {
namespace {

std::string Escape(const char* text, std::size_t length) {
    std::string out;
    for (std::size_t i = 0; i < length; ++i) {
        switch (text[i]) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out.push_back(text[i]);
        }
    }
    return out;
}

std::string Number(double v) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

DumpColumns ListedColumns(const std::string& expected) {
    DumpColumns columns;
    int sheet = -1;
    for (const std::string& line : Lines(expected)) {
        int a = 0;
        if (std::sscanf(line.c_str(), "sheet\t%d", &a) == 1)
            sheet = a;
        if (std::sscanf(line.c_str(), "col\t%d", &a) == 1)
            columns[sheet].push_back(a);
    }
    return columns;
}

std::string DumpBook(Book& book, const DumpColumns& columns) {
    std::string out;
    for (int i = 0; i < book.SheetCount(); ++i) {
        Sheet* sheet = book.GetSheet(i);
        out += "sheet\t" + std::to_string(i) + "\t" +
               Escape(sheet->Name().data(), sheet->Name().size()) + "\t" +
               std::to_string(sheet->Hidden()) + "\t" + std::to_string(sheet->LastRow()) + "\t" +
               std::to_string(sheet->LastCol()) + "\n";
        for (int r = 0; r < sheet->LastRow(); ++r) {
            for (int c = 0; c < sheet->LastCol(); ++c) {
                int type = sheet->CellType(r, c);
                if (type == kCellEmpty)
                    continue;
                std::string kind, value;
                switch (type) {
                    case kCellNumber:
                        kind = "number";
                        value = Number(sheet->ReadNum(r, c));
                        break;
                    case kCellString: {
                        kind = "string";
                        std::size_t length = 0;
                        const char* text = sheet->ReadStr(r, c, &length);
                        value = text ? Escape(text, length) : "(null)";
                        break;
                    }
                    case kCellBoolean:
                        kind = "bool";
                        value = sheet->ReadBool(r, c) ? "1" : "0";
                        break;
                    case kCellError:
                        kind = "error";
                        break;
                    default:
                        kind = "blank";
                        break;
                }
                const Format* format = sheet->CellFormat(r, c);
                int id = format ? format->numFormatId : -1;
                const char* fmt = book.CustomNumFormat(id);
                out += "cell\t" + std::to_string(r) + "\t" + std::to_string(c) + "\t" + kind +
                       "\t" + value + "\t" + std::to_string(id) + "\t" +
                       (fmt ? Escape(fmt, std::char_traits<char>::length(fmt)) : "-") + "\t" +
                       (sheet->IsDate(r, c) ? "1" : "0") + "\n";
            }
        }
        auto listed = columns.find(i);
        if (listed == columns.end())
            continue;
        for (int c : listed->second) {
            out += "col\t" + std::to_string(c) + "\t" + Number(sheet->ColWidth(c)) + "\t" +
                   std::to_string(sheet->ColHidden(c)) + "\n";
        }
    }
    return out;
}

std::unique_ptr<Book> LoadLikeTheProgram(const std::string& path, std::string* error) {
    std::string lower = Lower(path);
    bool xlsx =
        lower.find(".xlsx") != std::string::npos || lower.find(".xlsm") != std::string::npos;
    switch (FileSignatureOf(path)) {
        case FileSignature::kCompoundFile:
        case FileSignature::kBiffStream:
            xlsx = false;
            break;
        case FileSignature::kZipPackage:
            xlsx = true;
            break;
        case FileSignature::kUnknown:
            break;
    }
    auto book = Book::Create(xlsx ? BookKind::kXlsx : BookKind::kXls);
    if (book->Load(path))
        return book;
    if (Lower(book->ErrorMessage()).find("not a xls") == std::string::npos) {
        *error = book->ErrorMessage();
        return nullptr;
    }
    book = Book::Create(xlsx ? BookKind::kXls : BookKind::kXlsx);
    if (book->Load(path))
        return book;
    *error = book->ErrorMessage();
    return nullptr;
}

std::string FirstDifference(const std::string& expected, const std::string& actual) {
    std::vector<std::string> e = Lines(expected), a = Lines(actual);
    for (std::size_t i = 0; i < std::max(e.size(), a.size()); ++i) {
        std::string el = i < e.size() ? e[i] : "(end)";
        std::string al = i < a.size() ? a[i] : "(end)";
        if (el != al) {
            return "line " + std::to_string(i + 1) + ":\n  expected: " + el + "\n  got:      " + al;
        }
    }
    return "";
}

}  // namespace tabrix::testing_dump

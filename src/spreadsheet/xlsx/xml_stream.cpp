#include "spreadsheet/xlsx/xml_stream.h"

#include <expat.h>

#include <cstring>
#include <memory>

#include "platform/digits.h"
#include "platform/utf8.h"
#include "spreadsheet/xlsx/zip_archive.h"

namespace tabrix {
namespace {

constexpr int kChunk = 256 * 1024;
// expat buffers a token until it ends, and scans it again from its start with every piece
// fed: a single name, attribute value or comment this long is no spreadsheet part, and letting
// it grow would let a small file claim gigabytes and time that grows with the square of it.
constexpr long kMaxSilentBytes = 8L << 20;

struct Context {
    XmlHandler* handler;
    bool progress;  // a callback came since the stream last looked
    long depth;     // of the element being read, in the part
};

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attrs) {
    auto* c = static_cast<Context*>(data);
    c->progress = true;
    if (++c->depth > kMaxXmlDepth) {
        c->handler->Fail("elements are nested deeper than " + std::to_string(kMaxXmlDepth));
        return;
    }
    c->handler->Start(LocalName(name), attrs);
}

void XMLCALL OnEnd(void* data, const XML_Char* name) {
    auto* c = static_cast<Context*>(data);
    c->progress = true;
    --c->depth;
    c->handler->End(LocalName(name));
}

void XMLCALL OnText(void* data, const XML_Char* text, int length) {
    auto* c = static_cast<Context*>(data);
    c->progress = true;
    if (c->handler->WantText())
        c->handler->Text(text, length);
}

void XMLCALL OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    static_cast<Context*>(data)->handler->Fail("a DOCTYPE is not allowed");
}

// The code unit of an escape "_xHHHH_" at text[i], or -1.
long EscapeAt(std::string_view text, std::size_t i) {
    if (i + 7 > text.size() || text[i] != '_' || text[i + 1] != 'x' || text[i + 6] != '_') {
        return -1;
    }
    long v = 0;
    for (std::size_t k = 2; k < 6; ++k) {
        int h = HexDigitValue(text[i + k]);
        if (h < 0)
            return -1;
        v = v * 16 + h;
    }
    return v;
}

// The declaration's names are ASCII: folded here whatever the locale.
bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

}  // namespace

void XmlHandler::Fail(std::string message) {
    if (failed_)
        return;
    failed_ = true;
    message_ = std::move(message);
    if (parser_)
        XML_StopParser(static_cast<XML_Parser>(parser_), XML_FALSE);
}

const char* FindAttr(XmlAttrs attrs, std::string_view localName) {
    for (; attrs[0]; attrs += 2) {
        if (localName == LocalName(attrs[0]))
            return attrs[1];
    }
    return nullptr;
}

bool XmlTrue(const char* value) {
    if (value == nullptr)
        return false;
    // A boolean's value collapses white space: " true " is true as well.
    std::string_view v(value);
    while (!v.empty() &&
           (v.front() == ' ' || v.front() == '\t' || v.front() == '\n' || v.front() == '\r')) {
        v.remove_prefix(1);
    }
    while (!v.empty() &&
           (v.back() == ' ' || v.back() == '\t' || v.back() == '\n' || v.back() == '\r')) {
        v.remove_suffix(1);
    }
    return v == "1" || v == "true";
}

XmlParser::XmlParser(XmlHandler& handler, std::string name, long firstLine, long baseDepth)
    : handler_(handler), name_(std::move(name)), firstLine_(firstLine) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (parser == nullptr) {
        error_ = name_ + ": out of memory";
        return;
    }
    context_ = new Context{&handler, false, baseDepth};
    XML_SetUserData(parser, context_);
    XML_SetElementHandler(parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser, OnText);
    XML_SetStartDoctypeDeclHandler(parser, OnDoctype);
    handler.parser_ = parser;
    parser_ = parser;
}

XmlParser::~XmlParser() {
    if (parser_) {
        handler_.parser_ = nullptr;
        XML_ParserFree(static_cast<XML_Parser>(parser_));
    }
    delete static_cast<Context*>(context_);
}

int XmlParser::Fail(const std::string& cause) {
    auto parser = static_cast<XML_Parser>(parser_);
    errorLine_ = firstLine_ - 1 + static_cast<long>(XML_GetCurrentLineNumber(parser));
    errorColumn_ = static_cast<long>(XML_GetCurrentColumnNumber(parser)) + 1;
    errorCause_ = cause;
    error_ = name_ + " line " + std::to_string(errorLine_) + ", column " +
             std::to_string(errorColumn_) + ": " + cause;
    return 0;
}

int XmlParser::Feed(const char* data, std::size_t size, bool last) {
    if (!error_.empty())
        return 0;
    auto parser = static_cast<XML_Parser>(parser_);
    while (size > 0 || last) {
        int piece = size > static_cast<std::size_t>(kChunk) ? kChunk : static_cast<int>(size);
        bool final = last && static_cast<std::size_t>(piece) == size;
        if (XML_Parse(parser, data, piece, final) != XML_STATUS_OK) {
            return Fail(handler_.Failed() ? handler_.Message()
                                          : XML_ErrorString(XML_GetErrorCode(parser)));
        }
        // A failure in the last callback of a piece does not stop expat by itself.
        if (handler_.Failed())
            return Fail(handler_.Message());
        auto* context = static_cast<Context*>(context_);
        silent_ = context->progress ? 0 : silent_ + piece;
        context->progress = false;
        if (silent_ > kMaxSilentBytes) {
            return Fail("a single XML token is longer than " +
                        std::to_string(kMaxSilentBytes >> 20) + " MiB");
        }
        data += piece;
        size -= static_cast<std::size_t>(piece);
        if (final)
            break;
    }
    return 1;
}

int ParsePart(ZipArchive& archive, std::string_view partName, XmlHandler& handler,
              std::string* error) {
    const std::string name = archive.StoredName(partName);
    ZipPart part;
    std::string why;
    if (!archive.OpenPart(partName, &part, &why)) {
        *error = name + ": " + why;
        return 0;
    }
    XmlParser parser(handler, name);
    std::unique_ptr<char[]> buffer(new char[kChunk]);
    for (;;) {
        long n = part.Read(buffer.get(), kChunk);
        if (n < 0) {
            *error = name + ": " + part.Error();
            return 0;
        }
        if (!parser.Feed(buffer.get(), static_cast<std::size_t>(n), n == 0)) {
            *error = parser.Error();
            return 0;
        }
        if (n == 0)
            return 1;
    }
}

void AppendUnescaped(std::string_view text, std::string& out) {
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t at = text.find("_x", i);
        if (at == std::string_view::npos)
            break;
        long unit = EscapeAt(text, at);
        if (unit < 0) {
            out.append(text.data() + i, at + 2 - i);
            i = at + 2;
            continue;
        }
        out.append(text.data() + i, at - i);
        i = at + 7;
        unsigned long cp = static_cast<unsigned long>(unit);
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            long low = EscapeAt(text, i);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<unsigned long>(low) - 0xDC00);
                i += 7;
            } else {
                cp = 0xFFFD;
            }
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        AppendUtf8(out, static_cast<char32_t>(cp));
    }
    out.append(text.data() + i, text.size() - i);
}

DeclaredEncoding EncodingOf(std::string_view text, std::size_t declarationEnd) {
    const std::size_t word = text.substr(0, declarationEnd).find("encoding");
    if (word == std::string_view::npos)
        return DeclaredEncoding::kNone;
    std::string_view rest = text.substr(word + 8);
    const std::size_t quote = rest.find_first_of("\"'");
    if (quote == std::string_view::npos)
        return DeclaredEncoding::kOther;
    rest.remove_prefix(quote + 1);
    const std::string_view value = rest.substr(0, rest.find_first_of("\"'"));
    if (EqualsAsciiNoCase(value, "utf-8") || EqualsAsciiNoCase(value, "utf8"))
        return DeclaredEncoding::kUtf8;
    if (EqualsAsciiNoCase(value, "us-ascii"))
        return DeclaredEncoding::kAscii;
    return DeclaredEncoding::kOther;
}

}  // namespace tabrix

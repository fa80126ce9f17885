#include "spreadsheet/xlsx/xml_stream.h"

#include <expat.h>

#include <cstring>

#include "spreadsheet/xlsx/zip_archive.h"

namespace tabrix {
namespace {

constexpr int kChunk = 256 * 1024;
// expat buffers a token until it ends; a single name, attribute value or comment this long is
// no spreadsheet part, and letting it grow would let a small file claim gigabytes.
constexpr long kMaxSilentBytes = 64L << 20;

struct Context {
    XmlHandler* handler;
    bool progress;  // a callback came since the stream last looked
};

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attrs) {
    auto* c = static_cast<Context*>(data);
    c->progress = true;
    c->handler->Start(LocalName(name), attrs);
}

void XMLCALL OnEnd(void* data, const XML_Char* name) {
    auto* c = static_cast<Context*>(data);
    c->progress = true;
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

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The code unit of an escape "_xHHHH_" at text[i], or -1.
long EscapeAt(std::string_view text, std::size_t i) {
    if (i + 7 > text.size() || text[i] != '_' || text[i + 1] != 'x' || text[i + 6] != '_') {
        return -1;
    }
    long v = 0;
    for (std::size_t k = 2; k < 6; ++k) {
        int h = HexValue(text[i + k]);
        if (h < 0)
            return -1;
        v = v * 16 + h;
    }
    return v;
}

void AppendCodePoint(std::string& out, unsigned long cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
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
    return value != nullptr && (std::strcmp(value, "1") == 0 || std::strcmp(value, "true") == 0);
}

int ParsePart(ZipArchive& archive, std::string_view partName, XmlHandler& handler,
              std::string* error) {
    std::string name(partName);
    ZipPart part;
    std::string why;
    if (!archive.OpenPart(partName, &part, &why)) {
        *error = name + ": " + why;
        return 0;
    }
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (parser == nullptr) {
        *error = name + ": out of memory";
        return 0;
    }
    Context context{&handler, false};
    XML_SetUserData(parser, &context);
    XML_SetElementHandler(parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser, OnText);
    XML_SetStartDoctypeDeclHandler(parser, OnDoctype);
    handler.parser_ = parser;
    int ok = 1;
    long silent = 0;
    for (;;) {
        void* buffer = XML_GetBuffer(parser, kChunk);
        if (buffer == nullptr) {
            *error = name + ": out of memory";
            ok = 0;
            break;
        }
        long n = part.Read(static_cast<char*>(buffer), kChunk);
        if (n < 0) {
            *error = name + ": " + part.Error();
            ok = 0;
            break;
        }
        if (XML_ParseBuffer(parser, static_cast<int>(n), n == 0) != XML_STATUS_OK) {
            std::string cause =
                handler.Failed() ? handler.Message() : XML_ErrorString(XML_GetErrorCode(parser));
            *error =
                name + " line " + std::to_string(XML_GetCurrentLineNumber(parser)) + ": " + cause;
            ok = 0;
            break;
        }
        if (handler.Failed()) {  // failed in the last callback of a chunk
            *error = name + " line " + std::to_string(XML_GetCurrentLineNumber(parser)) + ": " +
                     handler.Message();
            ok = 0;
            break;
        }
        if (n == 0)
            break;
        silent = context.progress ? 0 : silent + n;
        context.progress = false;
        if (silent > kMaxSilentBytes) {
            *error = name + " line " + std::to_string(XML_GetCurrentLineNumber(parser)) +
                     ": a single XML token is longer than " +
                     std::to_string(kMaxSilentBytes >> 20) + " MiB";
            ok = 0;
            break;
        }
    }
    handler.parser_ = nullptr;
    XML_ParserFree(parser);
    return ok;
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
        AppendCodePoint(out, cp);
    }
    out.append(text.data() + i, text.size() - i);
}

}  // namespace tabrix

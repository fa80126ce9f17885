// Streams one zip part through expat in fixed-size chunks and calls a handler per element.
// A DOCTYPE is refused (no entity declarations can follow, so none can expand), and so is
// anything expat finds ill-formed (invalid UTF-8, a NUL character reference, ...), elements
// nested deeper than kMaxXmlDepth, and a single token (a name, an attribute value) past 8 MiB.
//
// Names reach the handler without their namespace prefix ("x:c" arrives as "c"): the parts we
// read use one vocabulary each, whatever prefix a writer chose for it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tabrix {

class ZipArchive;

// The deepest nesting of elements a part may have (the root element is at depth 1): far past
// any spreadsheet part, and a bound on the parser's memory for its open elements.
constexpr long kMaxXmlDepth = 256;

// Attribute list as expat gives it: name, value, name, value, ..., nullptr.
using XmlAttrs = const char**;

class XmlHandler {
  public:
    virtual ~XmlHandler() = default;
    virtual void Start(const char* name, XmlAttrs attrs) = 0;
    virtual void End(const char* name) = 0;
    // Character data, in pieces; only called while WantText() is true.
    virtual void Text(const char* data, int length) = 0;

    bool WantText() const { return wantText_; }
    // Stops the parse with a message (the part name and line are added by the stream).
    void Fail(std::string message);
    bool Failed() const { return failed_; }
    const std::string& Message() const { return message_; }

  protected:
    bool wantText_ = false;

  private:
    friend class XmlParser;
    void* parser_ = nullptr;
    bool failed_ = false;
    std::string message_;
};

// The local part of an element or attribute name.
inline const char* LocalName(const char* name) {
    for (const char* p = name; *p; ++p) {
        if (*p == ':')
            return p + 1;
    }
    return name;
}

// The value of the attribute with that local name, or nullptr.
const char* FindAttr(XmlAttrs attrs, std::string_view localName);

// True for the two spellings of an XML boolean that mean true, "1" and "true" (white space
// around them allowed); false for "0", "false", nullptr and anything else.
bool XmlTrue(const char* value);

// The encoding an XML declaration names, for readers that take the bytes of a part as they
// stand. `text` starts at the declaration; the word "encoding" counts in its first
// `declarationEnd` bytes only, the quotes of its value are looked for in all of `text`.
enum class DeclaredEncoding { kNone, kUtf8, kAscii, kOther };
DeclaredEncoding EncodingOf(std::string_view text, std::size_t declarationEnd);

// One expat parse fed piece by piece. `name` and `firstLine` place its error texts: a parser
// may see a stretch of a part that starts further down ("<name> line N, column C: <cause>",
// the column counted in characters from 1); `baseDepth` is how deep in the part that stretch
// sits, for the depth limit.
class XmlParser {
  public:
    XmlParser(XmlHandler& handler, std::string name, long firstLine = 1, long baseDepth = 0);
    XmlParser(const XmlParser&) = delete;
    XmlParser& operator=(const XmlParser&) = delete;
    ~XmlParser();

    // Parses the next piece (`last` for the final one, which may be empty). Returns 1, or 0
    // with Error() set; after a failure every call fails.
    int Feed(const char* data, std::size_t size, bool last);
    const std::string& Error() const { return error_; }
    // The failure's line (counted from firstLine), column and cause, the parts of Error().
    long ErrorLine() const { return errorLine_; }
    long ErrorColumn() const { return errorColumn_; }
    const std::string& ErrorCause() const { return errorCause_; }

  private:
    int Fail(const std::string& cause);

    XmlHandler& handler_;
    std::string name_;
    long firstLine_;
    void* parser_ = nullptr;
    void* context_ = nullptr;  // the callbacks' state
    long silent_ = 0;
    std::string error_;
    long errorLine_ = 0;
    long errorColumn_ = 0;
    std::string errorCause_;
};

// Parses `partName` from `archive`; returns 1, or 0 with
// *error = "<part> line N, column C: <cause>" (the part named as the package stores it).
int ParsePart(ZipArchive& archive, std::string_view partName, XmlHandler& handler,
              std::string* error);

// Decodes the _xHHHH_ escapes that carry characters XML cannot hold (control characters,
// lone surrogates become U+FFFD) and appends the result to `out`.
void AppendUnescaped(std::string_view text, std::string& out);

}  // namespace tabrix

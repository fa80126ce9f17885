/*
 * Turns the relationships part belonging to a source part into a list of resolved part names.
 * ReadRelationships derives that part's name, then streams its XML through a handler that appends
 * one entry per complete Relationship element. Internal targets are resolved against the source
 * part's folder during the parse, so callers get names they can look up in the archive. An empty
 * resolved name carries meaning, and TargetFault turns it into a message.
 */
#include "spreadsheet/xlsx/relationships.h"

#include <cstring>

#include "platform/digits.h"
#include "spreadsheet/xlsx/xml_stream.h"
#include "spreadsheet/xlsx/zip_archive.h"

namespace tabrix {
namespace {

class RelsHandler : public XmlHandler {
  public:
    RelsHandler(std::string_view source, std::vector<Relationship>* out)
        : source_(source), out_(out) {}

    void Start(const char* name, XmlAttrs attrs) override {
        if (std::strcmp(name, "Relationship") != 0)
            return;
        const char* id = FindAttr(attrs, "Id");
        const char* type = FindAttr(attrs, "Type");
        const char* target = FindAttr(attrs, "Target");
        const char* mode = FindAttr(attrs, "TargetMode");
        // An element lacking one of the three is skipped without failing the parse; TargetMode is
        // optional and its absence means internal.
        if (id == nullptr || type == nullptr || target == nullptr)
            return;
        Relationship r;
        r.id = id;
        // Transitional and strict OOXML put different URI prefixes before the same role, so
        // keeping only the last segment lets both compare equal.
        const char* slash = std::strrchr(type, '/');
        r.type = slash ? slash + 1 : type;
        r.written = target;
        r.external = mode != nullptr && std::strcmp(mode, "External") == 0;
        if (!r.external)
            r.target = ResolveTarget(source_, target);
        out_->push_back(std::move(r));
    }
    void End(const char*) override {}
    void Text(const char*, int) override {}

  private:
    std::string_view source_;
    std::vector<Relationship>* out_;
};

}  // namespace

std::string RelsPartFor(std::string_view partName) {
    // With no slash the folder is empty, so "" gives "_rels/.rels", the package's own
    // relationships.
    std::size_t slash = partName.rfind('/');
    std::string_view folder = slash == std::string_view::npos ? "" : partName.substr(0, slash + 1);
    std::string_view file = slash == std::string_view::npos ? partName : partName.substr(slash + 1);
    return std::string(folder) + "_rels/" + std::string(file) + ".rels";
}

std::string ResolveTarget(std::string_view sourcePart, std::string_view target) {
    std::string decoded;
    for (std::size_t i = 0; i < target.size(); ++i) {
        // Escapes are decoded before the path is split, so "%2E%2E" acts as ".." below. A '%'
        // without two hex digits after it stays literal.
        if (target[i] == '%' && i + 2 < target.size() && HexDigitValue(target[i + 1]) >= 0 &&
            HexDigitValue(target[i + 2]) >= 0) {
            decoded.push_back(static_cast<char>(HexDigitValue(target[i + 1]) * 16 +
                                                HexDigitValue(target[i + 2])));
            i += 2;
        } else {
            decoded.push_back(target[i] == '\\' ? '/' : target[i]);
        }
    }
    std::string path;
    if (decoded.empty() || decoded[0] != '/') {
        std::size_t slash = sourcePart.rfind('/');
        if (slash != std::string_view::npos)
            path.assign(sourcePart.substr(0, slash + 1));
    }
    path += decoded;
    // Resolve the segments.
    std::vector<std::string> parts;
    // From "xl/worksheets/sheet1.xml", "../media/a.png" becomes "xl/worksheets/../media/a.png";
    // ".." pops "worksheets", leaving "xl/media/a.png". Empty segments are dropped, including the
    // one before a leading slash.
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string segment = path.substr(start, end - start);
        if (segment == "..") {
            if (parts.empty())
                return {};
            parts.pop_back();
        } else if (!segment.empty() && segment != ".") {
            parts.push_back(std::move(segment));
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty())
            out.push_back('/');
        out += p;
    }
    return ZipArchive::Normalise(out);
}

std::string TargetFault(const Relationship& r, const ZipArchive& archive) {
    // Must come first: external relationships also have an empty target and would otherwise be
    // reported as climbing out.
    if (r.external)
        return "its part is outside the package (\"" + r.written + "\"); it is not read";
    if (r.target.empty())
        return "its part \"" + r.written + "\" lies outside the package; it is not read";
    if (!archive.Has(r.target))
        return "its part " + r.target + " is missing";
    return std::string();
}

int ReadRelationships(ZipArchive& archive, std::string_view sourcePart,
                      std::vector<Relationship>* out, std::string* error) {
    out->clear();
    std::string rels = RelsPartFor(sourcePart);
    if (!archive.Has(rels))
        return 1;
    RelsHandler handler(sourcePart, out);
    return ParsePart(archive, rels, handler, error);
}

}  // namespace tabrix

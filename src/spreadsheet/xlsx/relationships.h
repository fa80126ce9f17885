// Package relationships: which part plays which role (workbook, sheets, shared strings, styles)
// and where it lives.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tabrix {

class ZipArchive;

struct Relationship {
    std::string id;
    std::string type;     // the last segment of the type URI: "worksheet", "styles", ...
    std::string target;   // resolved part name, normalised; empty for external targets
    std::string written;  // the target as the relationship gives it
    bool external = false;
};

// Why a relationship's target is no part that can be read ("" when it is one): external, or
// climbing out of the package, or missing from it.
std::string TargetFault(const Relationship& r, const ZipArchive& archive);

// The name of the relationships part that belongs to `partName` ("" for the package itself):
// "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels".
std::string RelsPartFor(std::string_view partName);

// A relationship target taken relative to the folder of `sourcePart` (absolute when it starts
// with '/'), with "." and ".." segments and %XX escapes resolved. Empty when ".." climbs out of
// the package.
std::string ResolveTarget(std::string_view sourcePart, std::string_view target);

// Reads the relationships of `sourcePart`. A missing relationships part gives an empty list and
// 1; 0 (with *error) only when the part exists and cannot be parsed.
int ReadRelationships(ZipArchive& archive, std::string_view sourcePart,
                      std::vector<Relationship>* out, std::string* error);

}  // namespace tabrix

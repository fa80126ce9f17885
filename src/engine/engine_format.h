// The run's format codes: the OutputFormat collapsed into one code per writer.
#pragma once

namespace tabrix {

enum EngineFormat : int {
    kEngineDbf = 1,
    kEngineTxt = 2,
    kEngineHtml = 3,
    kEnginePrg = 4,
    kEngineXml = 5,
    kEngineXls = 6,
    kEngineXlsx = 7,
    kEngineCsv = 8,
    kEngineSql = 9,
    kEngineRtf = 10,
    kEngineTsv = 11,
    kEngineJson = 12,
};

// First step of the collapse: the four dBase codes become 1.
inline int CollapseDbfFormats(int outputFormat) {
    return (outputFormat >= 2 && outputFormat <= 4) ? 1 : outputFormat;
}
// Second step: every code above 4 moves down by 3.
inline int EngineFormatOf(int collapsedFormat) {
    return collapsedFormat > 4 ? collapsedFormat - 3 : collapsedFormat;
}

// The name of an engine format in messages ("CSV", "DBF", ...).
const char* EngineFormatName(int engineFormat);

}  // namespace tabrix

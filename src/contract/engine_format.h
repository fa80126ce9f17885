// The run's format codes: one per writer, as the format table maps the OutputFormat onto them.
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

}  // namespace tabrix

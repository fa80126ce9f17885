#include "dbase/dbf_variant.h"

#include "foundation/output_format.h"

namespace tabrix {

DbfVariant DecideDbfVariant(bool commandLine, bool versionDefault, std::uint8_t dbfVersion,
                            int outputFormat) {
    if (commandLine) {
        if (versionDefault)
            return DbfVariant::kDbase3;
        switch (dbfVersion) {
            case kVersionDbase4:
                return DbfVariant::kDbase4;
            case kVersionFoxPro:
                return DbfVariant::kFoxPro;
            case kVersionDbase7:
                return DbfVariant::kDbase7;
            default:
                return DbfVariant::kDbase3;
        }
    }
    switch (outputFormat) {
        case kFormatDbase4:
            return DbfVariant::kDbase4;
        case kFormatFoxPro:
            return DbfVariant::kFoxPro;
        case kFormatDbase7:
            return DbfVariant::kDbase7;
        default:
            return DbfVariant::kDbase3;
    }
}

std::uint8_t BaseVersionByte(DbfVariant variant) {
    switch (variant) {
        case DbfVariant::kDbase4:
            return kVersionDbase4;
        case DbfVariant::kFoxPro:
            return kVersionFoxPro;
        case DbfVariant::kDbase7:
            return kVersionDbase7;
        case DbfVariant::kDbase3:
            break;
    }
    return kVersionDbase3;
}

const char* VariantName(DbfVariant variant) {
    switch (variant) {
        case DbfVariant::kDbase4:
            return "dBase IV";
        case DbfVariant::kFoxPro:
            return "Visual FoxPro";
        case DbfVariant::kDbase7:
            return "dBase 7";
        case DbfVariant::kDbase3:
            break;
    }
    return "dBase III";
}

std::size_t MaxFieldCount(DbfVariant variant) {
    switch (variant) {
        case DbfVariant::kDbase4:
            return kMaxFieldsDbase4;
        case DbfVariant::kFoxPro:
            return kMaxFieldsFoxPro;
        case DbfVariant::kDbase7:
            return kMaxFieldsDbase7;
        case DbfVariant::kDbase3:
            break;
    }
    return kMaxFieldsDbase3;
}

}  // namespace tabrix

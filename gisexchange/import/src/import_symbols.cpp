/*
 * Finds the feature code of a point, line or area object from its MapGIS graphic parameters. Each
 * function walks ExchangeRows in order and takes the code of the first row whose fields equal
 * values read at fixed byte offsets of the parameter block. A criterion counts only when its
 * switch in the view's m_match is non-zero. With every switch off the first row matches, and when
 * no row matches `code` keeps what the caller passed in.
 */
#include "gisexchange/import_symbols.h"

#include <string>

#include "gisexchange/exchange_table.h"
#include "gisexchange/param_blocks.h"

namespace gisexchange {
namespace {

// The match switches of the work view, in their order.
enum Switch {
    // The values index m_match directly: kPointSubSymbol is 0 and each later switch is one more.
    kPointSubSymbol,
    kPointWidth,
    kPointLayer,
    kPointHeight,
    kPointColour,
    kAreaFillColour,
    kAreaLayer,
    kAreaPatternColour,
    kAreaPatternHeight,
    kAreaPatternWidth,
    kLineAuxColour,
    kLineAuxType,
    kLineLayer,
    kLineColour,
    kLineType,
    kLineWidth,
    kLineXFactor,
    kLineYFactor,
};

}  // namespace

void FindPointSymbol(const CGisWorkView& view, std::string& code, const BYTE* params) {
    const int* on = view.m_match;
    for (const ExchangeRow& row : ExchangeRows()) {
        // The row's integer fields are turned to double and compared exactly with the stored
        // floats. A row value of 1.5 matches 1.5f but not 1.25f.
        if ((!on[kPointSubSymbol] || row.i1 == Get32(params, 2)) &&
            (!on[kPointWidth] || static_cast<double>(row.i3) == GetFloat(params, 10)) &&
            (!on[kPointHeight] || static_cast<double>(row.i4) == GetFloat(params, 6)) &&
            (!on[kPointColour] || row.i6 == Get32(params, 44)) && (!on[kPointLayer] || row.i8 == Get16(params, 52))) {
            code = row.code.GetString();
            return;
        }
    }
}

void FindLineSymbol(const CGisWorkView& view, std::string& code, const BYTE* params) {
    const int* on = view.m_match;
    for (const ExchangeRow& row : ExchangeRows()) {
        // The auxiliary type is one byte at offset 2, while the line type is 16 bits at offset 0.
        if ((!on[kLineType] || row.i1 == Get16(params, 0)) && (!on[kLineAuxType] || row.i2 == params[2]) &&
            (!on[kLineXFactor] || static_cast<double>(row.i3) == GetFloat(params, 13)) &&
            (!on[kLineYFactor] || static_cast<double>(row.i4) == GetFloat(params, 17)) &&
            (!on[kLineWidth] || static_cast<double>(row.i5) == GetFloat(params, 8)) &&
            (!on[kLineColour] || row.i6 == Get32(params, 4)) && (!on[kLineAuxColour] || row.i7 == Get32(params, 21)) &&
            (!on[kLineLayer] || row.i8 == Get16(params, 25))) {
            code = row.code.GetString();
            return;
        }
    }
}

void FindAreaSymbol(const CGisWorkView& view, std::string& code, const BYTE* params) {
    const int* on = view.m_match;
    for (const ExchangeRow& row : ExchangeRows()) {
        // Fill colour is 32 bits at offset 0, and the pattern colour is only 16 bits at offset 4.
        if ((!on[kAreaFillColour] || row.i6 == Get32(params, 0)) &&
            (!on[kAreaPatternHeight] || static_cast<double>(row.i4) == GetFloat(params, 6)) &&
            (!on[kAreaPatternWidth] || static_cast<double>(row.i3) == GetFloat(params, 10)) &&
            (!on[kAreaPatternColour] || row.i7 == Get16(params, 4)) &&
            (!on[kAreaLayer] || row.i8 == Get16(params, 21))) {
            code = row.code.GetString();
            return;
        }
    }
}

}  // namespace gisexchange

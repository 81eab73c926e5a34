/*
 * Builds the header variables a DXF file writes from the host's drawing variable definitions. Each
 * entry is named "$" plus the upper-cased GBK name, and its group code is chosen from the type of
 * the initial value. Variables of any other type are left out.
 */
#include "dxf_header_variables.h"

#include "platform/text/gbk.h"

namespace platform::cad {
namespace {

// 0 marks a type with no header group, which DxfHeaderVariables skips.
int GroupCode(short type) {
    switch (type) {
        case RTSHORT:
            return 70;
        case RTLONG:
            return 90;
        case RTREAL:
            return 40;
        case RTSTR:
            return 1;
        default:
            return 0;
    }
}

}  // namespace

std::vector<DxfHeaderVariable> DxfHeaderVariables() {
    std::vector<DxfHeaderVariable> variables;
    for (VariableDefinition& d : DrawingVariableDefinitions()) {
        const int code = GroupCode(d.initial.type);
        if (code != 0)
            variables.push_back({"$" + text::GbkToUpper(d.name), code, std::move(d)});
    }
    return variables;
}

}  // namespace platform::cad

// The host's text variables, as the unattended commands read their paths from them.
#pragma once

#include <cstdlib>
#include <string>

#include "platform/cad/resbuf.h"
#include "platform/cad/system_variables.h"

namespace gisexchange {

// The text of the host variable; empty when it is unset or holds no text.
inline std::string TextVariable(const char* name) {
    resbuf value{};
    if (acedGetVar(name, &value) != RTNORM || value.restype != RTSTR || value.resval.rstring == nullptr)
        return {};
    std::string text = value.resval.rstring;
    std::free(value.resval.rstring);
    return text;
}

}  // namespace gisexchange

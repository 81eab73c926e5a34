// What the host's own commands ask of a system variable beyond its value.
#pragma once

#include <string>

namespace platform::cad {

// Whether the variable exists and cannot be set (a value of the view or of the UCS, say).
bool IsReadOnlyVariable(const std::string& name);

}  // namespace platform::cad

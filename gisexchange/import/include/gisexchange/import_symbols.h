// The feature code of an object without one, from its graphic parameters and the exchange rows.
#pragma once

#include <string>

#include "gisexchange/work_view.h"

namespace gisexchange {

// The code of the first exchange row whose switched-on criteria all equal the object's graphic
// parameters; `code` stays as it was when none does.
void FindPointSymbol(const CGisWorkView& view, std::string& code, const BYTE* params);
void FindLineSymbol(const CGisWorkView& view, std::string& code, const BYTE* params);
void FindAreaSymbol(const CGisWorkView& view, std::string& code, const BYTE* params);

}  // namespace gisexchange

// Names the plug-ins put below a folder the user chose, when the name comes from a setting, a
// configuration table or the drawing rather than from the user's own choice of the folder.
#pragma once

#include <string_view>

namespace drawingutil {

// Whether the name can name a file or folder of its own inside a folder: not empty, "." or "..",
// no character Windows refuses in a file name (so no separator, no drive) nor a control character,
// and no trailing dot or blank. GBK-aware: a trail byte is never taken for a separator.
bool IsUsableFileName(std::string_view name);

}  // namespace drawingutil

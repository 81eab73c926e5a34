// A module's resource script (.rc) read into its resources, as a resource compiler and the
// loader together would put them into a module: dialogs (DIALOG, DIALOGEX and their controls),
// menus (MENU, POPUP, MENUITEM), icons (ICON with its .ico file) and string tables. The script
// is text in code page 936 (GBK); "#include" of a header beside it brings its "#define"d ids,
// the system headers (windows.h, afxres.h, winres.h, commctrl.h) are known by name, and the
// style and id names of those headers are built in. Used by the host's module loader and by
// tests; plug-in code reaches resources only through the framework's calls.
#pragma once

#include <string>

#include "platform/ui/window_types.h"

namespace platform::ui {

// Reads the script at path (a path of this machine) into the resources of module (a handle of
// RegisterResourceModule). False, with why as "file(line): what" (GBK), on the first fault; the
// module then holds nothing of the script.
bool LoadResourceScript(HINSTANCE module, const std::string& path, std::string& error);

}  // namespace platform::ui

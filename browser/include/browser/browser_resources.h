// The browser's resources: its resource script (browser/res/Tallyview.rc) with the dialog shown in
// its bar, the pop-up menu of its menu button, the link settings and the icons of its buttons,
// which the host maps under the module's instance handle; DllMain attaches that handle.
#pragma once

#include "platform/ui/ac_extension_module.h"
#include "resource.h"

AC_DECLARE_EXTENSION_MODULE(theArxDLL)

// The handle that holds the module's resources; null before DllMain attached it.
HINSTANCE BrowserResources();

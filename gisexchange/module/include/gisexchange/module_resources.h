// The module's own resources: its resource script (gisexchange/res/Geoport.rc), which the host
// maps under the module's instance handle; DllMain attaches that handle to the extension module.
#pragma once

#include "platform/ui/ac_extension_module.h"

AC_DECLARE_EXTENSION_MODULE(theArxDLL)

namespace gisexchange {

// The handle that holds the module's resources; null before DllMain attached it.
HINSTANCE ModuleResources();

}  // namespace gisexchange

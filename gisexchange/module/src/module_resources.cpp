/*
 * Defines the extension module object and hands out its resource handle.
 */
#include "gisexchange/module_resources.h"

AC_IMPLEMENT_EXTENSION_MODULE(theArxDLL)

namespace gisexchange {

HINSTANCE ModuleResources() { return CAcModuleResourceOverride::ResourceInstance(); }

}  // namespace gisexchange

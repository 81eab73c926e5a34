/*
 * Registers the extension module and hands other code in the namespace its resource instance.
 */
#include "cadastral/module_resources.h"

AC_IMPLEMENT_EXTENSION_MODULE(theArxDLL)

namespace cadastral {

HINSTANCE ModuleResources() { return CAcModuleResourceOverride::ResourceInstance(); }

}  // namespace cadastral

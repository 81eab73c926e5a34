/*
 * Defines the extension module and returns its resource instance handle.
 */
#include "browser/browser_resources.h"

AC_IMPLEMENT_EXTENSION_MODULE(theArxDLL)

HINSTANCE BrowserResources() { return CAcModuleResourceOverride::ResourceInstance(); }

// The exports of the plug-in Geoport.so: its two entry points and DllMain; everything else of the
// module stays hidden.
#include "gisexchange/module_entry.h"
#include "gisexchange/module_resources.h"

#include "platform/cad/rx_dictionary.h"

extern "C" __attribute__((visibility("default"))) AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode msg, void* appId) {
    return drawingutil::AnswerHostMessage(gisexchange::ModuleEntry(), msg, appId);
}

// The system's loader hands the module its instance handle, under which its resources are found.
extern "C" __attribute__((visibility("default"))) BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH)
        theArxDLL.AttachInstance(instance);
    else if (reason == DLL_PROCESS_DETACH)
        theArxDLL.DetachInstance();
    return TRUE;
}

extern "C" __attribute__((visibility("default"))) int acrxGetApiVersion() { return ACRX_API_VERSION; }

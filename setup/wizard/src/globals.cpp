/*
 * Defines the setup's shared paths, flags and choices with starting values. InitSetupGlobals
 * resets the per-run values and derives the program folder from the path InitProgramPath records,
 * so that must run first.
 */
#include "setup/wizard/globals.h"

#include <array>

#include "platform/win/folders.h"

namespace Setup {

std::u16string g_programPath;
std::u16string g_picturePath = u"setup.bmp";
std::u16string g_agreementPath;
std::u16string g_watermarkPath;
std::u16string g_headerPath;
std::u16string g_productFolder;
int g_restartWizard = 0;
int g_deleteWorkFolder = 1;
WorkerMode g_workerMode = WorkerMode::Install;
int g_workerDone = 0;
CADVer g_chosenDescription;

void InitProgramPath() {
    std::array<char16_t, 260> buffer{};
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    // GetModuleFileNameW returns 260 when the path is cut short and 0 on failure, so either case
    // leaves the path empty.
    g_programPath.assign(buffer.data(), n < buffer.size() ? n : 0);
}

void InitSetupGlobals() {
    g_workerMode = WorkerMode::Install;
    g_workerDone = 0;
    g_productFolder.clear();
    g_wizardTitle = u"安装向导";
    g_picturePath = u"setup.bmp";
    g_agreementPath.clear();
    g_totalSize = 0;
    // For dir\setup.exe the folder becomes dir; a path without a backslash leaves g_programFolder
    // as it was.
    auto slash = g_programPath.rfind(u'\\');
    if (slash != std::u16string::npos) {
        g_programFolder = g_programPath.substr(0, slash);
    }
}

}  // namespace Setup

// The setup wizard's workers: install, update, uninstall, restore and roll back.
#include "setup/wizard/setup_sheet.h"

#include "platform/win/files.h"
#include "platform/win/registry.h"
#include "setup/engine/install_engine.h"
#include "setup/wizard/globals.h"

namespace Setup {

namespace {

// An engine for the chosen description, run from this program's folder.
void PrepareEngine(InstallEngine& engine) {
    engine.description = g_chosenDescription;
    if (!g_programFolder.empty())
        engine.programFolder = g_programFolder;
    if (!g_programPath.empty())
        engine.programPath = g_programPath;
}

// The install record of the chosen copy, for the uninstall and the restore.
InstallInfo ChosenRecord() {
    InstallInfo record;
    record.description = g_chosenDescription;
    record.product = g_chosenDescription.product;
    return record;
}

}  // namespace

UINT SetupWorkerProc(LPVOID param) {
    try {
        InstallEngine engine;
        PrepareEngine(engine);
        g_workerDone = 0;
        if (param) {
            g_workerMode = WorkerMode::Install;
            engine.RunInstall(g_chosenDescription);
        } else {
            g_workerMode = WorkerMode::Update;
            engine.RunUpdate(g_chosenDescription);
        }
        g_workerDone = 1;
    } catch (...) {
    }
    return 0;
}

UINT UninstallWorkerProc(LPVOID) {
    try {
        InstallInfo record = ChosenRecord();
        // The self-deleting batch removes what the uninstall leaves of the product's folder.
        InstallInfo known = record;
        known.LoadOrRemoveInstallRecord(RecordMode::Read);
        g_productFolder = known.installFolder;
        record.UninstallProduct();
        HKEY machine = HKEY_LOCAL_MACHINE;
        std::u16string key = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + record.product + u"\\";
        RegDeleteKeyW(machine, key.c_str());
        DeleteFileW(record.startMenuShortcut.c_str());
        DeleteFileW(record.desktopShortcut.c_str());
    } catch (...) {
    }
    return 0;
}

UINT RestoreWorkerProc(LPVOID) {
    try {
        InstallInfo record = ChosenRecord();
        record.RestoreFromRecovery();
    } catch (...) {
    }
    return 0;
}

UINT SetupRollbackProc(LPVOID) {
    try {
        InstallEngine engine;
        PrepareEngine(engine);
        engine.RollbackInstall();
    } catch (...) {
    }
    return 0;
}

}  // namespace Setup

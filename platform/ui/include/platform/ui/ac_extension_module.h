// A plug-in's own resources: the module's instance handle, attached in DllMain, and the override
// that makes the module's resources the current ones for a scope (dialogs, menus, icons and
// strings are then found by id in the module). One extension module per plug-in, defined with
// AC_IMPLEMENT_EXTENSION_MODULE; the host's loader reads the module's resource script and calls
// its DllMain with the handle that holds them.
#pragma once

#include "platform/ui/resources.h"

constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;

#ifdef DERO_HOST_EXTRAS
// What a module exports for the loader: extern "C" BOOL DllMain(HINSTANCE, DWORD reason, LPVOID).
extern "C" {
using DllMainFn = BOOL (*)(HINSTANCE instance, DWORD reason, LPVOID reserved);
}
#endif

class CAcExtensionModule {
public:
    CAcExtensionModule() = default;
    CAcExtensionModule(const CAcExtensionModule&) = delete;
    CAcExtensionModule& operator=(const CAcExtensionModule&) = delete;

    BOOL Attached() const { return m_bAttached; }
    // FALSE when already attached.
    BOOL AttachInstance(HINSTANCE hExtInst) {
        if (m_bAttached)
            return FALSE;
        m_hModuleResource = hExtInst;
        m_hDefaultResource = AfxGetResourceHandle();
        m_bAttached = TRUE;
        return TRUE;
    }
    void DetachInstance() {
        m_bAttached = FALSE;
        m_hModuleResource = nullptr;
        m_hDefaultResource = nullptr;
    }
    HINSTANCE DefaultResourceInstance() const { return m_hDefaultResource; }
    HINSTANCE ModuleResourceInstance() const { return m_hModuleResource; }

private:
    BOOL m_bAttached = FALSE;
    HINSTANCE m_hDefaultResource = nullptr;
    HINSTANCE m_hModuleResource = nullptr;
};

class CAcModuleResourceOverride {
public:
    CAcModuleResourceOverride() : CAcModuleResourceOverride(nullptr) {}
    // The given module's resources, or (null) this module's own.
    explicit CAcModuleResourceOverride(HINSTANCE hInst) : m_previousResourceInstance(AfxGetResourceHandle()) {
        AfxSetResourceHandle(hInst != nullptr ? hInst : m_extensionModule.ModuleResourceInstance());
    }
    ~CAcModuleResourceOverride() { AfxSetResourceHandle(m_previousResourceInstance); }
    CAcModuleResourceOverride(const CAcModuleResourceOverride&) = delete;
    CAcModuleResourceOverride& operator=(const CAcModuleResourceOverride&) = delete;

    static HINSTANCE ResourceInstance() { return m_extensionModule.ModuleResourceInstance(); }

private:
    static CAcExtensionModule& m_extensionModule;
    HINSTANCE m_previousResourceInstance;
};

#define AC_DECLARE_EXTENSION_MODULE(exm) extern CAcExtensionModule exm;
#define AC_IMPLEMENT_EXTENSION_MODULE(exm) \
    CAcExtensionModule exm;                \
    CAcExtensionModule& CAcModuleResourceOverride::m_extensionModule = exm;

/*
 * Loads shared-library modules into the host, keeps them in one process-wide list in load order,
 * and passes them the host's application messages. loadModule maps a file name to a Linux path,
 * opens the library, checks its two exported functions and interface version, maps its resources
 * and calls its DllMain, then lists it and sends the init and per-document load messages. A module
 * may load or unload modules while it handles any message, so after each Send a caller looks its
 * module up again with FindById before using it. unloadModule refuses locked modules, sends the
 * unload messages, and Release takes back what the module left registered before unmapping it.
 */
#include "platform/cad/rx_dynamic_linker.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "platform/cad/command_stack.h"
#include "platform/cad/documents.h"
#include "platform/cad/prompts.h"
#include "platform/cad/rx_dictionary.h"
#include "platform/text/format.h"
#include "platform/text/gbk.h"
#include "platform/ui/ac_extension_module.h"
#include "platform/ui/resource_script.h"
#include "platform/win/path_mapping.h"

DERO_RX_DEFINE_MEMBERS(AcRxDynamicLinker, "", AcRxObject)

namespace platform::cad {
namespace {

// A module's address is its application id: Send passes it as the entry point's second argument
// and FindById compares ids with it. locked starts true, so unloadModule refuses a module until it
// calls unlockApplication or UnloadAllModules clears the flag; the flags are mutable because the
// const linker methods set them.
struct Module {
    std::string path;  // as loaded (Linux, UTF-8)
    std::string name;  // application name (GBK)
    void* handle = nullptr;
    AcRxEntryPointFn entry = nullptr;
    HINSTANCE instance = nullptr;  // its base address, holding its resources
    DllMainFn dllMain = nullptr;
    mutable bool locked = true;
    mutable bool mdiAware = false;
};

// unique_ptr keeps each Module at a fixed address while the vector grows, so its pointer stays
// usable as the module's id.
std::vector<std::unique_ptr<Module>>& Modules() {
    static std::vector<std::unique_ptr<Module>> modules;
    return modules;
}

// Callbacks that Release runs for every module it unmaps; each returns how many registrations of
// that module it removed.
std::vector<ModuleCleanup>& Cleanups() {
    static std::vector<ModuleCleanup> cleanups;
    return cleanups;
}

// The message of the last failed load or unload; each load and unload clears it first, and
// LastModuleError returns it.
std::string g_lastError;
const void* g_currentModule = nullptr;

// Compares addresses only and never dereferences appId, so a pointer to a module already released
// is safe to pass and gives null.
Module* FindById(void* appId) {
    for (auto& m : Modules())
        if (m.get() == appId)
            return m.get();
    return nullptr;
}

std::string AppName(const std::string& path) {
    std::string gbk = win::MapToWindowsA(path);
    std::size_t slash = text::GbkFindLastSeparator(gbk);
    std::string file = slash == std::string::npos ? gbk : gbk.substr(slash + 1);
    std::size_t dot = text::GbkFindLast(file, '.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

// The module named by a path or by its application name.
Module* FindByName(const char* fileName) {
    if (fileName == nullptr)
        return nullptr;
    // A module matches on its exact mapped path, on its application name compared
    // case-insensitively with the argument as given, or on the name derived from the argument's
    // path.
    std::string path = win::MapToLinux(std::string_view(fileName));
    for (auto& m : Modules())
        if (m->path == path || text::GbkEqualNoCase(m->name, fileName) || text::GbkEqualNoCase(m->name, AppName(path)))
            return m.get();
    return nullptr;
}

// Returns false so that callers can write return Fail(...).
bool Fail(bool printit, std::string message) {
    g_lastError = std::move(message);
    if (printit)
        acutPrintf("\n%s", g_lastError.c_str());
    return false;
}

// Takes back whatever the module left registered, then unmaps it.
void Release(Module* module) {
    // left counts what the command stack and each cleanup removed; any count above zero means the
    // module did not unregister everything itself. DllMain hears the detach only after those
    // registrations are gone, before its resources and library go.
    int left = 0;
    if (auto* stack = acedRegCmds)
        left += stack->removeCommandsOf(module);
    for (ModuleCleanup cleanup : Cleanups())
        left += cleanup(module);
    if (left > 0)
        acutPrintf("\n%s left %d registrations behind; the host removed them.", module->name.c_str(), left);
    if (module->dllMain != nullptr)
        module->dllMain(module->instance, DLL_PROCESS_DETACH, nullptr);
    platform::ui::ReleaseResourceModule(module->instance);
    dlclose(module->handle);
    auto& modules = Modules();
    // The module must still be in the list; erasing destroys the Module, so the pointer dangles
    // once Release returns.
    modules.erase(std::find_if(modules.begin(), modules.end(), [&](auto& m) { return m.get() == module; }));
}

// The scope makes this module current for the call and restores the previous one even when the
// entry point throws.
AcRx::AppRetCode Send(Module* module, AcRx::AppMsgCode msg) {
    CurrentModuleScope scope(module);
    try {
        return module->entry(msg, module);
    } catch (...) {
        // An exception must not leave a module; if one does, the host survives it.
        acutPrintf("\n%s failed on message %d.", module->name.c_str(), static_cast<int>(msg));
        return AcRx::kRetError;
    }
}

// A module's resources are its resource script, beside it under its name: "Geoport.rc" for
// "Geoport.so", with the headers it includes.
std::string ScriptOf(const std::string& path) {
    // A dot before the last slash belongs to a directory, so then .rc is only appended: "/x.d/lib"
    // gives "/x.d/lib.rc", "/x/Geoport.so" gives "/x/Geoport.rc".
    std::size_t slash = path.find_last_of('/');
    std::size_t dot = path.find_last_of('.');
    return (dot == std::string::npos || (slash != std::string::npos && dot < slash) ? path : path.substr(0, dot)) +
           ".rc";
}

// What the system's loader does before the module runs: its resources mapped under its instance
// handle, then its DllMain told it is attached. False with why.
bool AttachModule(Module& module, std::string& why) {
    // The instance handle is the library's load base from its link map. The resource script is
    // optional and read only when stat finds it; each failure undoes the resource registration but
    // leaves closing the library to the caller.
    link_map* map = nullptr;
    if (dlinfo(module.handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) {
        why = "its base address is unknown";
        return false;
    }
    module.instance = reinterpret_cast<HINSTANCE>(map->l_addr);
    platform::ui::RegisterResourceModule(module.instance, module.name);
    const std::string script = ScriptOf(module.path);
    struct stat info {};
    if (stat(script.c_str(), &info) == 0 && !platform::ui::LoadResourceScript(module.instance, script, why)) {
        why = "its resources cannot be read: " + why;
        platform::ui::ReleaseResourceModule(module.instance);
        return false;
    }
    // DllMain is optional; when it refuses the attach it is cleared so that Release never sends it
    // a detach.
    module.dllMain = reinterpret_cast<DllMainFn>(dlsym(module.handle, "DllMain"));
    if (module.dllMain != nullptr && !module.dllMain(module.instance, DLL_PROCESS_ATTACH, nullptr)) {
        module.dllMain = nullptr;
        platform::ui::ReleaseResourceModule(module.instance);
        why = "it refused to attach";
        return false;
    }
    return true;
}

}  // namespace

// Scopes nest: a message sent from inside another module's message restores the outer module when
// it ends.
CurrentModuleScope::CurrentModuleScope(const void* module) : previous_(g_currentModule) { g_currentModule = module; }
CurrentModuleScope::~CurrentModuleScope() { g_currentModule = previous_; }

const void* CurrentModule() { return g_currentModule; }

const std::string& LastModuleError() { return g_lastError; }

std::vector<std::string> LoadedModules() {
    std::vector<std::string> names;
    for (auto& m : Modules())
        names.push_back(m->name);
    return names;
}

AcRx::AppRetCode SendModuleMessage(void* appId, AcRx::AppMsgCode msg) {
    Module* module = FindById(appId);
    return module == nullptr ? AcRx::kRetError : Send(module, msg);
}

// Modules hear the message in load order; any released by an earlier one are skipped by the
// FindById check.
void BroadcastModuleMessage(AcRx::AppMsgCode msg) {
    // A module may load or unload others while it handles the message: walk a snapshot.
    std::vector<Module*> snapshot;
    for (auto& m : Modules())
        snapshot.push_back(m.get());
    for (Module* m : snapshot)
        if (FindById(m) != nullptr)
            Send(m, msg);
}

// The last loaded goes first and is unlocked so unloadModule does not refuse it. If it is still at
// the back afterwards, Release removes it anyway, so each pass shortens the list and the loop
// ends.
void UnloadAllModules() {
    while (!Modules().empty()) {
        Module* module = Modules().back().get();
        module->locked = false;
        acrxDynamicLinker->unloadModule(module->path.c_str(), false);
        if (!Modules().empty() && Modules().back().get() == module)
            Release(module);
    }
}

// A callback added twice is kept once, so it runs once per released module.
void AddModuleCleanup(ModuleCleanup cleanup) {
    if (std::find(Cleanups().begin(), Cleanups().end(), cleanup) == Cleanups().end())
        Cleanups().push_back(cleanup);
}

}  // namespace platform::cad

using namespace platform::cad;

// A module already loaded under this name or path gives true without loading again. The result is
// false when the module is gone after its load messages, even if it initialised.
bool AcRxDynamicLinker::loadModule(const char* fileName, bool printit, bool) {
    g_lastError.clear();
    if (fileName == nullptr || *fileName == '\0')
        return Fail(printit, "No module named.");
    if (FindByName(fileName) != nullptr)
        return true;
    LONG error = 0;
    std::string path = platform::win::MapToLinux(std::string_view(fileName), &error);
    struct stat info {};
    if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return Fail(printit, platform::text::Format("Module %s not found.", fileName));
    // RTLD_NOW makes an unresolved symbol fail here rather than on first call; RTLD_LOCAL keeps
    // the module's symbols out of the global scope used by later libraries.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        return Fail(printit, platform::text::Format("Module %s cannot be loaded: %s", fileName, why ? why : "?"));
    }
    auto entry = reinterpret_cast<AcRxEntryPointFn>(dlsym(handle, "acrxEntryPoint"));
    auto version = reinterpret_cast<AcRxGetApiVersionFn>(dlsym(handle, "acrxGetApiVersion"));
    if (entry == nullptr || version == nullptr) {
        dlclose(handle);
        return Fail(printit, platform::text::Format("%s is not a module of this host: it lacks %s.", fileName,
                                                    entry == nullptr ? "acrxEntryPoint" : "acrxGetApiVersion"));
    }
    if (int v = version(); v != ACRX_API_VERSION) {
        dlclose(handle);
        return Fail(printit, platform::text::Format("%s was built for version %d of the host interface, not %d.",
                                                    fileName, v, ACRX_API_VERSION));
    }
    auto module = std::make_unique<Module>();
    module->path = path;
    module->name = AppName(path);
    module->handle = handle;
    module->entry = entry;
    // The module joins the list only after it attached, so until then a failure has nothing to
    // Release and only closes the handle.
    if (std::string why; !AttachModule(*module, why)) {
        dlclose(handle);
        return Fail(printit, platform::text::Format("%s cannot be loaded: %s", fileName, why.c_str()));
    }
    Module* m = module.get();
    Modules().push_back(std::move(module));
    // Init is sent after the module is listed, so it can already be found by its id; on refusal
    // Release also detaches it and takes back what it registered.
    if (Send(m, AcRx::kInitAppMsg) != AcRx::kRetOK) {
        Release(m);
        return Fail(printit, platform::text::Format("%s refused to initialise.", fileName));
    }
    // kLoadDwgMsg goes once per open document with that document current.
    VisitDocumentsAsCurrent([&] {
        if (FindById(m) != nullptr)
            Send(m, AcRx::kLoadDwgMsg);
    });
    return FindById(m) != nullptr;
}

// Returns true whenever the module is not locked, including when it unloaded itself while handling
// a message.
bool AcRxDynamicLinker::unloadModule(const char* fileName, bool printit, bool) {
    g_lastError.clear();
    Module* m = FindByName(fileName);
    if (m == nullptr)
        return Fail(printit, platform::text::Format("Module %s is not loaded.", fileName ? fileName : ""));
    if (m->locked)
        return Fail(printit, platform::text::Format("Module %s is locked and cannot be unloaded.", m->name.c_str()));
    // Each open drawing hears that it goes away for this module, then the module itself.
    VisitDocumentsAsCurrent([&] {
        if (FindById(m) != nullptr)
            Send(m, AcRx::kUnloadDwgMsg);
    });
    if (FindById(m) == nullptr)
        return true;
    // The reply to kUnloadAppMsg is not checked: a module still listed afterwards is released
    // regardless.
    Send(m, AcRx::kUnloadAppMsg);
    if (FindById(m) != nullptr)
        Release(m);
    return true;
}

// Both lock calls find the module by the id its entry point received and return false for an
// unknown id.
bool AcRxDynamicLinker::unlockApplication(void* appId) const {
    Module* m = FindById(appId);
    if (m != nullptr)
        m->locked = false;
    return m != nullptr;
}

bool AcRxDynamicLinker::lockApplication(void* appId) const {
    Module* m = FindById(appId);
    if (m != nullptr)
        m->locked = true;
    return m != nullptr;
}

bool AcRxDynamicLinker::isApplicationLocked(const char* appName) const {
    Module* m = FindByName(appName);
    return m != nullptr && m->locked;
}

// Looks the symbol up through the module's own handle, since RTLD_LOCAL leaves its symbols out of
// the global scope.
void* AcRxDynamicLinker::getSymbolAddress(const char* appName, const char* symbol) const {
    Module* m = FindByName(appName);
    return m != nullptr && symbol != nullptr ? dlsym(m->handle, symbol) : nullptr;
}

// Both calls only record the flag on the module found by its id; false for an unknown id.
bool AcRxDynamicLinker::registerAppMDIAware(void* appId) const {
    Module* m = FindById(appId);
    if (m != nullptr)
        m->mdiAware = true;
    return m != nullptr;
}

bool AcRxDynamicLinker::registerAppNotMDIAware(void* appId) const {
    Module* m = FindById(appId);
    if (m != nullptr)
        m->mdiAware = false;
    return m != nullptr;
}

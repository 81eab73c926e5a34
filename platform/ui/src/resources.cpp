// Resource modules, their lookups and the current-resource setting.
#include "platform/ui/resources.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace platform::ui {
namespace {

// One resource module: its dialogs, menus, icons and strings, each map keyed by resource id.
// Adding an id that is already present replaces the earlier entry.
struct Module {
    std::string name;
    std::map<UINT, DialogTemplate> dialogs;
    std::map<UINT, MenuTemplate> menus;
    std::map<UINT, IconResource> icons;
    std::map<UINT, std::string> strings;
};

// Guards the module map and every map inside each Module. Every lookup and insertion below takes
// it before touching either.
std::mutex g_mutex;
// The map is allocated once and never deleted, so it is still usable by code that runs during
// static destruction.
std::map<HINSTANCE, std::unique_ptr<Module>>& Modules() {
    static auto* modules = new std::map<HINSTANCE, std::unique_ptr<Module>>();
    return *modules;
}
// Handles are made-up values from this counter, stepped by 0x10 for each created module.
// Concurrent creators therefore get distinct, non-null handles, which serve here only as map keys.
std::atomic<std::uintptr_t> g_next{0x51000};
std::atomic<HINSTANCE> g_application{nullptr};
// A per-thread override. The separate flag lets a thread deliberately set a null handle without
// falling back to the application handle.
thread_local HINSTANCE t_current = nullptr;
thread_local bool t_currentSet = false;

// The caller must hold g_mutex. Returns null for a handle that was never registered or has been
// released.
Module* Get(HINSTANCE module) {
    auto it = Modules().find(module);
    return it == Modules().end() ? nullptr : it->second.get();
}

// One lookup serves all four maps, picked by pointer to member; for example, &Module::menus
// searches the menus.
template <typename T>
const T* Lookup(HINSTANCE module, UINT id, std::map<UINT, T> Module::*member) {
    std::lock_guard lock(g_mutex);
    Module* m = Get(module);
    if (!m) {
        return nullptr;
    }
    auto it = (m->*member).find(id);
    // Entries are never removed, so the address stays valid after the lock is released.
    return it == (m->*member).end() ? nullptr : &it->second;
}

}  // namespace

// Searches every menu of the module, descending into submenus. An item with a non-empty popup is a
// submenu, so only its children are compared, never its own id. A command of 0 never matches, so
// MenusHoldCommand(m, 0) is always false.
bool MenusHoldCommand(HINSTANCE module, UINT command) {
    // holds is a std::function because the lambda has to call itself to reach nested popups.
    std::function<bool(const std::vector<MenuItemTemplate>&)> holds = [&](const std::vector<MenuItemTemplate>& items) {
        return std::any_of(items.begin(), items.end(), [&](const MenuItemTemplate& item) {
            return item.popup.empty() ? item.id == command && command != 0 : holds(item.popup);
        });
    };
    // The lock is held for the whole recursive walk, so the menus cannot change underneath it.
    std::lock_guard lock(g_mutex);
    Module* m = Get(module);
    return m != nullptr &&
           std::any_of(m->menus.begin(), m->menus.end(), [&](const auto& menu) { return holds(menu.second.items); });
}

HINSTANCE CreateResourceModule(const std::string& name) {
    // The handle is taken before the lock; fetch_add is atomic, so two concurrent calls still get
    // different values.
    auto handle = reinterpret_cast<HINSTANCE>(g_next.fetch_add(0x10));
    auto module = std::make_unique<Module>();
    module->name = name;
    std::lock_guard lock(g_mutex);
    Modules()[handle] = std::move(module);
    return handle;
}

// Modules dropped or replaced stay alive: a template found earlier may still be in use.
static std::vector<std::unique_ptr<Module>>& Released() {
    static auto* released = new std::vector<std::unique_ptr<Module>>();
    return *released;
}

// Always starts the handle with an empty module. Any module already registered there moves to the
// released list instead of being destroyed, so pointers returned by earlier Find calls remain
// valid.
void RegisterResourceModule(HINSTANCE module, const std::string& name) {
    auto fresh = std::make_unique<Module>();
    fresh->name = name;
    std::lock_guard lock(g_mutex);
    std::unique_ptr<Module>& slot = Modules()[module];
    if (slot)
        Released().push_back(std::move(slot));
    slot = std::move(fresh);
}

// An unknown handle is ignored. A known module is moved to the released list before its map entry
// is erased.
void ReleaseResourceModule(HINSTANCE module) {
    std::lock_guard lock(g_mutex);
    auto it = Modules().find(module);
    if (it == Modules().end())
        return;
    Released().push_back(std::move(it->second));
    Modules().erase(it);
}

// Returns an empty string for an unknown handle.
std::string ResourceModuleName(HINSTANCE module) {
    std::lock_guard lock(g_mutex);
    Module* m = Get(module);
    return m ? m->name : std::string();
}

// The Add functions do nothing for an unregistered handle, and a repeated id replaces the earlier
// template.
void AddDialog(HINSTANCE module, DialogTemplate dialog) {
    std::lock_guard lock(g_mutex);
    if (Module* m = Get(module)) {
        // The id is copied first, so the key does not refer into the object that is being moved
        // into the map.
        UINT id = dialog.id;
        m->dialogs.insert_or_assign(id, std::move(dialog));
    }
}
void AddMenu(HINSTANCE module, MenuTemplate menu) {
    std::lock_guard lock(g_mutex);
    if (Module* m = Get(module)) {
        UINT id = menu.id;
        m->menus.insert_or_assign(id, std::move(menu));
    }
}
void AddIcon(HINSTANCE module, IconResource icon) {
    std::lock_guard lock(g_mutex);
    if (Module* m = Get(module)) {
        m->icons.insert_or_assign(icon.id, icon);
    }
}
void AddString(HINSTANCE module, UINT id, std::string text) {
    std::lock_guard lock(g_mutex);
    if (Module* m = Get(module)) {
        m->strings.insert_or_assign(id, std::move(text));
    }
}

// Each Find returns null when either the module or the id is unknown.
const DialogTemplate* FindDialog(HINSTANCE module, UINT id) { return Lookup(module, id, &Module::dialogs); }
const MenuTemplate* FindMenu(HINSTANCE module, UINT id) { return Lookup(module, id, &Module::menus); }
const IconResource* FindIcon(HINSTANCE module, UINT id) { return Lookup(module, id, &Module::icons); }
const std::string* FindString(HINSTANCE module, UINT id) { return Lookup(module, id, &Module::strings); }

// Once a thread has called SetCurrentResources, its own value wins, even if that value is null;
// otherwise the application-wide handle is returned.
HINSTANCE CurrentResources() { return t_currentSet ? t_current : g_application.load(); }
void SetCurrentResources(HINSTANCE module) {
    t_current = module;
    t_currentSet = true;
}
void SetApplicationResources(HINSTANCE module) { g_application = module; }

// Saves whatever CurrentResources returns, including the application fallback, and sets that value
// back explicitly on destruction. Afterwards the thread counts as having set its handle, even if
// it had not before.
ResourceScope::ResourceScope(HINSTANCE module) : saved_(CurrentResources()) { SetCurrentResources(module); }
ResourceScope::~ResourceScope() { SetCurrentResources(saved_); }

// The font name is ignored. For 9 points: (864 + 71) / 72 = 12, giving a height of 12 and an
// average width of 6. A size of zero or less is treated as 1 point, which gives {1, 2}.
SIZE DialogBaseUnits(const std::string&, int pointSize) {
    // A 96-dpi screen: the font's pixel height, and an average width of half of it, which is what
    // the usual CJK-capable fonts give for their single-byte characters.
    int height = (std::max(pointSize, 1) * 96 + 71) / 72;
    return SIZE{std::max(height / 2, 1), height};
}

// A horizontal dialog unit is a quarter of the average width and a vertical one an eighth of the
// height, with division truncating. With base {6, 12}, left 10 becomes 15 px and top 8 becomes 12
// px.
RECT DialogUnitsToPixels(const RECT& units, SIZE base) {
    return RECT{units.left * base.cx / 4, units.top * base.cy / 8, units.right * base.cx / 4,
                units.bottom * base.cy / 8};
}

}  // namespace platform::ui

HINSTANCE AfxGetResourceHandle() { return platform::ui::CurrentResources(); }
void AfxSetResourceHandle(HINSTANCE module) { platform::ui::SetCurrentResources(module); }
// Reports the current resource handle, the same value AfxGetResourceHandle returns.
HINSTANCE AfxGetInstanceHandle() { return platform::ui::CurrentResources(); }

// Copies at most size - 1 bytes and always terminates the buffer. It returns the number of bytes
// copied, which is 0 for an unknown id or an empty string. For example, "Hello" with size 4 gives
// "Hel" and returns 3.
int LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int size) {
    if (buffer == nullptr || size <= 0)
        return 0;
    const std::string* text = platform::ui::FindString(module, id);
    const std::size_t count = text == nullptr ? 0 : std::min(text->size(), static_cast<std::size_t>(size - 1));
    if (count > 0)
        std::memcpy(buffer, text->data(), count);
    buffer[count] = '\0';
    return static_cast<int>(count);
}

// Menu handles and pop-up menus.
#include "platform/ui/menus.h"

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/text/format.h"
#include "platform/text/gbk.h"
#include "platform/ui/answer_source.h"
#include "platform/ui/resources.h"

namespace {

// One menu entry. A plain or separator entry carries a command id, and an MF_POPUP entry carries
// the sub-menu handle instead. flags keeps the MF_ bits as passed; later calls change only the
// grayed/disabled pair and the checked bit.
struct Item {
    UINT id = 0;
    UINT flags = 0;
    std::string text;
    HMENU popup = nullptr;
};

// isPopup records whether the menu came from CreatePopupMenu or was built as a nested pop-up.
// items keep insertion order, which is the order that by-position calls index.
struct Menu {
    bool isPopup = false;
    std::vector<Item> items;
};

// Guards the handle map. It is recursive because DestroyMenu, DeleteMenu and Locate reach locked
// code or themselves while the lock is already held.
std::recursive_mutex g_mutex;
std::map<HMENU, Menu>& Menus() {
    // Allocated once and never deleted, so the map is still there for any static destructor that
    // touches menus late.
    static auto* menus = new std::map<HMENU, Menu>();
    return *menus;
}
// Handles are counters, not addresses: each new menu takes the next multiple of 8 from 0xA0000
// (0xA0000, 0xA0008, ...), so a destroyed handle is not handed out again.
std::atomic<std::uintptr_t> g_next{0xA0000};

HMENU NewMenu(bool popup) {
    // fetch_add is atomic, so the handle value is taken without the lock; only the map insertion
    // needs it.
    auto handle = reinterpret_cast<HMENU>(g_next.fetch_add(8));
    std::lock_guard lock(g_mutex);
    Menus()[handle].isPopup = popup;
    return handle;
}

// Callers must hold g_mutex. The pointer is into the map and stays valid only until that menu is
// erased.
Menu* Get(HMENU menu) {
    auto it = Menus().find(menu);
    return it == Menus().end() ? nullptr : &it->second;
}

// The item by command id (searching pop-ups too) or by position.
Item* Locate(HMENU menu, UINT item, UINT flags) {
    Menu* m = Get(menu);
    if (!m) {
        return nullptr;
    }
    // By position, only this menu's own entries count and pop-ups are not entered. For a
    // three-entry menu, position 2 is the last entry and position 3 gives null.
    if (flags & MF_BYPOSITION) {
        return item < m->items.size() ? &m->items[item] : nullptr;
    }
    // By command, the search is depth-first in entry order, so an id inside an earlier pop-up wins
    // over the same id later in this menu. Pop-up entries are never matched by id, and separators
    // are skipped.
    for (auto& entry : m->items) {
        if (entry.popup) {
            if (Item* inner = Locate(entry.popup, item, flags)) {
                return inner;
            }
        } else if (entry.id == item && !(entry.flags & MF_SEPARATOR)) {
            return &entry;
        }
    }
    return nullptr;
}

Item MakeItem(UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
    Item item;
    item.flags = flags;
    // A pop-up entry keeps id 0 and a plain entry keeps a null popup, which is how the other
    // functions tell them apart.
    if (flags & MF_POPUP) {
        item.popup = reinterpret_cast<HMENU>(idOrPopup);
    } else {
        item.id = static_cast<UINT>(idOrPopup);
    }
    // Separators keep no text even when some is passed, and a null text leaves the string empty.
    if (text && !(flags & MF_SEPARATOR)) {
        item.text = text;
    }
    return item;
}

// Turns a loaded template into live menus recursively. Each nested template becomes its own pop-up
// handle held by the parent's entry, so DestroyMenu on the top menu frees the whole tree.
HMENU Build(const std::vector<platform::ui::MenuItemTemplate>& items, bool popup) {
    HMENU menu = NewMenu(popup);
    for (auto& t : items) {
        if (!t.popup.empty()) {
            HMENU sub = Build(t.popup, true);
            AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), t.text.c_str());
        } else if (t.id == 0 && t.text.empty()) {
            // A template entry with id 0 and no text stands for a separator.
            AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenuA(menu, MF_STRING, t.id, t.text.c_str());
        }
    }
    return menu;
}

}  // namespace

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

BOOL DestroyMenu(HMENU menu) {
    std::lock_guard lock(g_mutex);
    Menu* m = Get(menu);
    if (!m) {
        return FALSE;
    }
    // Sub-menu handles are copied out first because erasing the menu invalidates m. They are
    // destroyed after the erase, each recursively.
    std::vector<HMENU> subs;
    for (auto& item : m->items) {
        if (item.popup) {
            subs.push_back(item.popup);
        }
    }
    Menus().erase(menu);
    for (HMENU sub : subs) {
        DestroyMenu(sub);
    }
    return TRUE;
}

BOOL IsMenu(HMENU menu) {
    std::lock_guard lock(g_mutex);
    return Get(menu) != nullptr;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
    std::lock_guard lock(g_mutex);
    Menu* m = Get(menu);
    if (!m) {
        return FALSE;
    }
    m->items.push_back(MakeItem(flags, idOrPopup, text));
    return TRUE;
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
    std::lock_guard lock(g_mutex);
    Menu* m = Get(menu);
    if (!m) {
        return FALSE;
    }
    std::size_t at = m->items.size();
    if (flags & MF_BYPOSITION) {
        // A position past the end appends. By command, the new entry goes before the first plain
        // entry with that id in this menu only, with pop-ups not searched; with no match it is
        // appended.
        at = std::min<std::size_t>(position, m->items.size());
    } else {
        for (std::size_t i = 0; i < m->items.size(); ++i) {
            if (m->items[i].id == position && !m->items[i].popup) {
                at = i;
                break;
            }
        }
    }
    // MF_BYPOSITION only tells how position was read, so it is not stored in the new entry's
    // flags.
    m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at),
                    MakeItem(flags & ~MF_BYPOSITION, idOrPopup, text));
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    std::lock_guard lock(g_mutex);
    Menu* m = Get(menu);
    if (!m) {
        return FALSE;
    }
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        // By command, only this menu's own plain entries match, unlike Locate, and only the first
        // match is removed.
        bool hit = (flags & MF_BYPOSITION) ? i == position : (m->items[i].id == position && !m->items[i].popup);
        if (hit) {
            HMENU sub = m->items[i].popup;
            m->items.erase(m->items.begin() + static_cast<std::ptrdiff_t>(i));
            // Removing a pop-up entry also destroys the sub-menu it held.
            if (sub) {
                DestroyMenu(sub);
            }
            return TRUE;
        }
    }
    return FALSE;
}

int GetMenuItemCount(HMENU menu) {
    std::lock_guard lock(g_mutex);
    Menu* m = Get(menu);
    // -1 marks an unknown handle, keeping it apart from a menu with no entries.
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    std::lock_guard lock(g_mutex);
    Menu* m = Get(menu);
    if (!m || position < 0 || position >= static_cast<int>(m->items.size())) {
        return static_cast<UINT>(-1);
    }
    const Item& item = m->items[static_cast<std::size_t>(position)];
    // A pop-up entry has no command id, so it reports -1 like a bad position; a separator reports
    // 0.
    if (item.popup) {
        return static_cast<UINT>(-1);
    }
    return (item.flags & MF_SEPARATOR) ? 0 : item.id;
}

HMENU GetSubMenu(HMENU menu, int position) {
    std::lock_guard lock(g_mutex);
    Menu* m = Get(menu);
    if (!m || position < 0 || position >= static_cast<int>(m->items.size())) {
        return nullptr;
    }
    return m->items[static_cast<std::size_t>(position)].popup;
}

int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags) {
    std::lock_guard lock(g_mutex);
    Item* entry = Locate(menu, item, flags);
    if (!entry) {
        return 0;
    }
    // With no buffer, the full text length in bytes is returned so a caller can size one; the
    // terminator is not counted.
    if (!buffer || size <= 0) {
        return static_cast<int>(entry->text.size());
    }
    // The text is cut through TruncateGbk to at most size - 1 bytes, leaving room for the
    // terminator written below.
    std::string cut = platform::text::TruncateGbk(entry->text, static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, cut.data(), cut.size());
    buffer[cut.size()] = '\0';
    return static_cast<int>(cut.size());
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    std::lock_guard lock(g_mutex);
    Item* entry = Locate(menu, item, flags);
    // The state returned is the entry's whole flag set, including MF_POPUP or MF_SEPARATOR, or -1
    // when nothing matches.
    return entry ? entry->flags : static_cast<UINT>(-1);
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    std::lock_guard lock(g_mutex);
    Item* entry = Locate(menu, item, flags);
    if (!entry) {
        return static_cast<UINT>(-1);
    }
    // Only the grayed and disabled bits are replaced. The earlier pair is returned, so a caller
    // can put it back.
    UINT old = entry->flags & (MF_GRAYED | MF_DISABLED);
    entry->flags = (entry->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return old;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    std::lock_guard lock(g_mutex);
    Item* entry = Locate(menu, item, flags);
    if (!entry) {
        return static_cast<DWORD>(-1);
    }
    // The check mark follows the same pattern: the old MF_CHECKED bit is returned and only that
    // bit changes.
    DWORD old = entry->flags & MF_CHECKED;
    entry->flags = (entry->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return old;
}

HMENU LoadMenuA(HINSTANCE module, LPCSTR name) {
    // The name is read as an integer resource id carried in the pointer; names given as text are
    // not looked up.
    UINT id = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name));
    // A null module means the resources currently in use.
    HINSTANCE from = module ? module : platform::ui::CurrentResources();
    const platform::ui::MenuTemplate* t = platform::ui::FindMenu(from, id);
    if (!t) {
        // A missing menu is written to the transcript and reported as null, not thrown.
        platform::ui::AppendTranscript(
            platform::text::Format("menu %u not found in %s", id, platform::ui::ResourceModuleName(from)));
        return nullptr;
    }
    return Build(t->items, false);
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    // The menu is never drawn. It becomes a Menu request to the answer source, whose text is the
    // position and whose choices are one per top-level entry: "id text", or "-" for a separator.
    platform::ui::Request request;
    request.kind = platform::ui::RequestKind::Menu;
    request.text = platform::text::Format("at %d,%d", x, y);
    {
        // The lock covers only reading the entries. It is not held while the owner handles
        // WM_INITMENUPOPUP or while the answer is awaited.
        std::lock_guard lock(g_mutex);
        Menu* m = Get(menu);
        if (!m) {
            return FALSE;
        }
        for (auto& item : m->items) {
            if (item.flags & MF_SEPARATOR) {
                request.choices.push_back("-");
            } else {
                request.choices.push_back(platform::text::Format("%u %s", item.id, item.text));
            }
        }
    }
    if (owner && !(flags & TPM_NONOTIFY)) {
        // Sent after the choices are listed. Changes the handler makes to entries are not in the
        // listing, but they do count in the check below.
        SendMessageA(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    }
    platform::ui::Answer answer = platform::ui::Ask(request);
    if (answer.cancel) {
        return FALSE;
    }
    // The answer's button is taken as a command id and looked up by command, so an id from inside
    // a nested pop-up is accepted too.
    UINT id = static_cast<UINT>(answer.button);
    {
        std::lock_guard lock(g_mutex);
        Item* entry = Locate(menu, id, MF_BYCOMMAND);
        // An unknown, grayed or disabled id counts as no choice and is logged.
        if (!entry || (entry->flags & (MF_GRAYED | MF_DISABLED))) {
            platform::ui::AppendTranscript(
                platform::text::Format("menu entry %u cannot be picked: nothing chosen", id));
            return FALSE;
        }
    }
    // With TPM_RETURNCMD the id itself is returned and no WM_COMMAND is posted. Otherwise the
    // command reaches the owner through its queue, and TRUE is returned.
    if (flags & TPM_RETURNCMD) {
        return static_cast<BOOL>(id);
    }
    if (owner) {
        PostMessageA(owner, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    }
    return TRUE;
}

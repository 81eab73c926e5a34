// Icon handles over icon resources.
#include "platform/ui/icons.h"

#include <atomic>
#include <map>
#include <mutex>

#include "platform/text/format.h"
#include "platform/ui/answer_source.h"
#include "platform/ui/messages.h"

namespace {

// Guards the icon table.
std::mutex g_mutex;
// Descriptions of every live icon handle. The table is allocated once and never destroyed.
std::map<HICON, platform::ui::IconInfo>& Icons() {
    static auto* icons = new std::map<HICON, platform::ui::IconInfo>();
    return *icons;
}
// Icon handles are numbers that step by 4 from this start.
std::atomic<std::uintptr_t> g_next{0x1C000};

}  // namespace

HANDLE LoadImageA(HINSTANCE module, LPCSTR name, UINT type, int cx, int cy, UINT) {
    // The name is read only as a numeric resource id.
    UINT id = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name));
    // A null module means the current resource module.
    HINSTANCE from = module ? module : platform::ui::CurrentResources();
    // Only IMAGE_ICON is looked up. Any other type is reported in the transcript as not found, the
    // same as a missing id.
    const platform::ui::IconResource* icon = type == IMAGE_ICON ? platform::ui::FindIcon(from, id) : nullptr;
    if (!icon) {
        platform::ui::AppendTranscript(platform::text::Format("icon %u not found in the resources of \"%s\"", id,
                                                              platform::ui::ResourceModuleName(from)));
        return nullptr;
    }
    platform::ui::IconInfo info;
    info.module = from;
    info.id = id;
    // A zero or negative requested size falls back to the resource's own size.
    info.width = cx > 0 ? cx : icon->width;
    info.height = cy > 0 ? cy : icon->height;
    auto handle = reinterpret_cast<HICON>(g_next.fetch_add(4));
    std::lock_guard lock(g_mutex);
    Icons()[handle] = info;
    return handle;
}

HICON LoadIconA(HINSTANCE module, LPCSTR name) {
    return static_cast<HICON>(LoadImageA(module, name, IMAGE_ICON, 0, 0, 0));
}

// Returns FALSE for an unknown or already destroyed handle.
BOOL DestroyIcon(HICON icon) {
    std::lock_guard lock(g_mutex);
    return Icons().erase(icon) ? TRUE : FALSE;
}

namespace platform::ui {

// Copies the description out; returns false for an unknown handle.
bool GetIconInfo(HICON icon, IconInfo& info) {
    std::lock_guard lock(g_mutex);
    auto it = Icons().find(icon);
    if (it == Icons().end()) {
        return false;
    }
    info = it->second;
    return true;
}

}  // namespace platform::ui

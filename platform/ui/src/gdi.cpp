// Plain drawing calls, bitmaps and the visual-styles module.
#include "platform/ui/gdi.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>

#include "paint.h"
#include "platform/text/encoding.h"
#include "platform/text/format.h"
#include "platform/ui/window_api.h"
#include "platform/win/file_handles.h"
#include "platform/win/modules.h"

namespace {

// Guards the bitmap resource, bitmap and selection tables; the theme table has its own mutex.
std::mutex g_mutex;

// Identifies a bitmap resource by module and numeric id. It is ordered by module first, then id,
// for use as a map key.
struct BitmapResourceKey {
    HINSTANCE module;
    UINT id;
    bool operator<(const BitmapResourceKey& o) const { return module != o.module ? module < o.module : id < o.id; }
};

// Sizes (width, height) of bitmap resources registered through AddBitmap and looked up by
// LoadBitmapW.
std::map<BitmapResourceKey, std::pair<int, int>>& BitmapResources() {
    static auto* table = new std::map<BitmapResourceKey, std::pair<int, int>>();
    return *table;
}
// Descriptions of every live bitmap handle, whether from a file or a resource; DeleteObject
// removes them.
std::map<HBITMAP, platform::ui::BitmapInfo>& Bitmaps() {
    static auto* table = new std::map<HBITMAP, platform::ui::BitmapInfo>();
    return *table;
}
// Which bitmap each DC currently has selected. StretchBlt reads it to name its source.
std::map<HDC, HBITMAP>& Selected() {
    static auto* table = new std::map<HDC, HBITMAP>();
    return *table;
}
// Bitmap handles are numbers that step by 4 from this start.
std::atomic<std::uintptr_t> g_nextBitmap{0xB000};
// Visual styles start on. Once SetVisualStyles turns them off, OpenThemeData returns null.
std::atomic<bool> g_visualStyles{true};

// Formats a rectangle as left, top, width, height: {10, 20, 110, 70} gives "10 20 100 50". A null
// rectangle gives "-".
std::string RectText(const RECT* r) {
    return r ? platform::text::Format("%d %d %d %d", r->left, r->top, r->right - r->left, r->bottom - r->top)
             : std::string("-");
}

HBITMAP NewBitmap(platform::ui::BitmapInfo info) {
    auto bitmap = reinterpret_cast<HBITMAP>(g_nextBitmap.fetch_add(4));
    std::lock_guard lock(g_mutex);
    Bitmaps()[bitmap] = std::move(info);
    return bitmap;
}

// Follows the MAKEINTRESOURCE convention: a pointer value below 0x10000 is a numeric id, not a
// string.
bool IsIntResource(LPCWSTR name) { return reinterpret_cast<std::uintptr_t>(name) < 0x10000; }

// Assembles a signed 32-bit value from four little-endian bytes, whatever the host byte order.
std::int32_t LittleInt32(const unsigned char* p) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                     (static_cast<std::uint32_t>(p[2]) << 16) |
                                     (static_cast<std::uint32_t>(p[3]) << 24));
}

constexpr LONG ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

// Reads only the header, which is enough for the size, and registers a bitmap named after the file
// path. The pixels are never loaded.
HBITMAP LoadBitmapFile(LPCWSTR path) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    // File header (14 bytes), then the info header's size, width and height.
    std::array<unsigned char, 26> header{};
    DWORD read = 0;
    BOOL ok = ReadFile(file, header.data(), static_cast<DWORD>(header.size()), &read, nullptr);
    // The file is closed before validation so no return path leaves it open.
    CloseHandle(file);
    if (!ok || read < header.size() || header[0] != 'B' || header[1] != 'M') {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    platform::ui::BitmapInfo info;
    info.name = platform::text::Utf16ToUtf8(path);
    // In the BMP layout the info header starts at byte 14 with its 4-byte size, so the width is at
    // byte 18 and the height at byte 22.
    info.width = LittleInt32(&header[18]);
    // A negative height marks a top-down bitmap; only the magnitude is kept.
    info.height = std::abs(LittleInt32(&header[22]));
    return NewBitmap(std::move(info));
}

// The visual-styles module.
BOOL IsAppThemed() { return g_visualStyles.load() ? TRUE : FALSE; }

// One entry per class list name; the entry's address serves as the theme handle.
struct ThemeData {
    std::string className;
};

HTHEME OpenThemeData(HWND, LPCWSTR classList) {
    if (!g_visualStyles.load() || classList == nullptr) {
        return nullptr;
    }
    static std::mutex mutex;
    static auto* themes = new std::map<std::string, ThemeData>();
    std::lock_guard lock(mutex);
    std::string name = platform::text::Utf16ToUtf8(classList);
    // The map entry is created on first use and reused after that, so opening the same class twice
    // returns the same handle. Map nodes do not move, so the handle stays valid.
    auto& theme = (*themes)[name];
    theme.className = name;
    return &theme;
}

HRESULT DrawThemeBackground(HTHEME theme, HDC dc, int part, int, const RECT* rect, const RECT*) {
    if (theme == nullptr || rect == nullptr) {
        return E_FAIL;
    }
    platform::ui::RecordOn(
        dc, platform::text::Format("theme %s %d %s", static_cast<ThemeData*>(theme)->className, part, RectText(rect)));
    return S_OK;
}

HRESULT GetThemeBackgroundContentRect(HTHEME theme, HDC, int, int, const RECT* bounds, RECT* content) {
    if (theme == nullptr || bounds == nullptr || content == nullptr) {
        return E_FAIL;
    }
    // The themed bar's frame is one pixel wide.
    *content = {bounds->left + 1, bounds->top + 1, bounds->right - 1, bounds->bottom - 1};
    return S_OK;
}

HRESULT GetThemePartSize(HTHEME theme, HDC, int, int, const RECT*, int, SIZE* size) {
    if (theme == nullptr || size == nullptr) {
        return E_FAIL;
    }
    *size = {8, 8};
    return S_OK;
}

// Registers the theme functions as exports of UxTheme.dll while this file's statics are
// initialized, with no explicit call needed.
const bool g_uxThemeRegistered = [] {
    platform::win::RegisterSystemModule(
        u"UxTheme.dll", {{"IsAppThemed", platform::win::ExportOf(&IsAppThemed)},
                         {"OpenThemeData", platform::win::ExportOf(&OpenThemeData)},
                         {"DrawThemeBackground", platform::win::ExportOf(&DrawThemeBackground)},
                         {"GetThemeBackgroundContentRect", platform::win::ExportOf(&GetThemeBackgroundContentRect)},
                         {"GetThemePartSize", platform::win::ExportOf(&GetThemePartSize)}});
    return true;
}();

}  // namespace

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
    // The whole client area is reported as needing paint, and a background erase is never
    // requested.
    HDC dc = platform::ui::BeginPaintDc(hwnd);
    if (paint) {
        paint->hdc = dc;
        paint->fErase = FALSE;
        GetClientRect(hwnd, &paint->rcPaint);
    }
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
    // The DC to release comes from the paint structure, so a call without one cannot end painting.
    if (paint == nullptr) {
        return FALSE;
    }
    platform::ui::EndPaintDc(hwnd, paint->hdc);
    return TRUE;
}

HBRUSH GetSysColorBrush(int index) {
    // One brush per system colour index 0 to 30, built on the first call from GetSysColor. The
    // handles are addresses into this static array, so they are never freed, and DeleteObject on
    // them returns FALSE.
    static std::array<HBRUSH__, 31> brushes = [] {
        std::array<HBRUSH__, 31> all{};
        for (std::size_t i = 0; i < all.size(); ++i) {
            all[i].color = GetSysColor(static_cast<int>(i));
        }
        return all;
    }();
    if (index < 0 || index >= static_cast<int>(brushes.size())) {
        return nullptr;
    }
    return &brushes[static_cast<std::size_t>(index)];
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (rect == nullptr || brush == nullptr) {
        return 0;
    }
    COLORREF c = brush->color;
    // COLORREF keeps red in the low byte, so the colour prints as red, green, blue: RGB(255, 128,
    // 0) gives "ff8000".
    platform::ui::RecordOn(dc, platform::text::Format("fill %s %02x%02x%02x", RectText(rect), c & 0xFF, (c >> 8) & 0xFF,
                                                      (c >> 16) & 0xFF));
    return 1;
}

BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags) {
    if (rect == nullptr) {
        return FALSE;
    }
    // A sunken outer edge on all four sides gets a short record. Any other combination records the
    // edge and flags in hex.
    if (edge == BDR_SUNKENOUTER && (flags & BF_RECT) == BF_RECT) {
        platform::ui::RecordOn(dc, "edge " + RectText(rect) + " sunken");
    } else {
        platform::ui::RecordOn(dc, platform::text::Format("edge %s %x %x", RectText(rect), edge, flags));
    }
    return TRUE;
}

HANDLE LoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int, int, UINT flags) {
    // Only type 0, the bitmap type, is handled here; icons go through LoadImageA.
    if (type != 0 || name == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (flags & LR_LOADFROMFILE) {
        // Loading from a file needs a real path, so a numeric id with this flag fails.
        return IsIntResource(name) ? nullptr : reinterpret_cast<HANDLE>(LoadBitmapFile(name));
    }
    return reinterpret_cast<HANDLE>(LoadBitmapW(module, name));
}

HBITMAP LoadBitmapW(HINSTANCE module, LPCWSTR name) {
    // Only numeric resource ids are supported; a named resource fails with
    // ERROR_RESOURCE_NAME_NOT_FOUND.
    if (!IsIntResource(name)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    auto id = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name));
    std::pair<int, int> size;
    {
        std::lock_guard lock(g_mutex);
        auto it = BitmapResources().find({module, id});
        if (it == BitmapResources().end()) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
        size = it->second;
    }
    // Each load creates a new handle named "#id" with the registered size.
    return NewBitmap({platform::text::Format("#%u", id), size.first, size.second});
}

BOOL DeleteObject(HGDIOBJ object) {
    std::lock_guard lock(g_mutex);
    // Only bitmap handles are known here; any other object returns FALSE.
    return Bitmaps().erase(static_cast<HBITMAP>(object)) ? TRUE : FALSE;
}

HDC CreateCompatibleDC(HDC) { return platform::ui::NewMemoryDc(); }

BOOL DeleteDC(HDC dc) {
    {
        std::lock_guard lock(g_mutex);
        // The DC's selection is forgotten before the DC itself is dropped.
        Selected().erase(dc);
    }
    platform::ui::DropDc(dc);
    // The return value reflects only whether a DC was passed.
    return dc != nullptr;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    std::lock_guard lock(g_mutex);
    // The slot is created on the first selection, so the first call on a DC returns null. Any
    // object is stored as a bitmap handle.
    HBITMAP& slot = Selected()[dc];
    HBITMAP old = slot;
    slot = static_cast<HBITMAP>(object);
    return old;
}

BOOL StretchBlt(HDC target, int x, int y, int cx, int cy, HDC source, int sx, int sy, int scx, int scy, DWORD) {
    platform::ui::BitmapInfo info;
    {
        std::lock_guard lock(g_mutex);
        auto sel = Selected().find(source);
        // Copying needs a bitmap selected into the source that is still registered; otherwise
        // nothing is recorded. The raster operation is ignored.
        if (sel == Selected().end()) {
            return FALSE;
        }
        auto it = Bitmaps().find(sel->second);
        if (it == Bitmaps().end()) {
            return FALSE;
        }
        info = it->second;
    }
    // The description is copied under the lock, and the record is made after the lock is released.
    platform::ui::RecordOn(target, platform::text::Format("stretch %d %d %d %d %s %d %d %d %d", x, y, cx, cy, info.name,
                                                          sx, sy, scx, scy));
    return TRUE;
}

namespace platform::ui {

// Registers or replaces the size of a bitmap resource so LoadBitmapW can create handles for it.
void AddBitmap(HINSTANCE module, UINT id, int width, int height) {
    std::lock_guard lock(g_mutex);
    BitmapResources()[{module, id}] = {width, height};
}

bool GetBitmapInfo(HBITMAP bitmap, BitmapInfo& info) {
    std::lock_guard lock(g_mutex);
    auto it = Bitmaps().find(bitmap);
    if (it == Bitmaps().end()) {
        return false;
    }
    info = it->second;
    return true;
}

void SetVisualStyles(bool on) { g_visualStyles.store(on); }

}  // namespace platform::ui

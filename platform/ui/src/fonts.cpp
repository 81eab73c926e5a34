// Font handles: a table of descriptions, and text widths by the fixed rule of fonts.h.
#include "platform/ui/fonts.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/text/gbk.h"

namespace platform::ui {
namespace {

// Guards the font table; DeleteFont also takes it directly.
std::mutex g_mutex;
// Descriptions of every live font handle, keyed by the handle. The table is allocated once and
// never destroyed.
std::map<HFONT, FontInfo>& Fonts() {
    static auto* fonts = new std::map<HFONT, FontInfo>();
    return *fonts;
}
// Handles are numbers that start at this value and step by 8, so each one is distinct. They serve
// only as keys of the table.
std::atomic<std::uintptr_t> g_next{0xF0000};

// Registers a description under a fresh handle and returns that handle.
HFONT Add(FontInfo info) {
    auto handle = reinterpret_cast<HFONT>(g_next.fetch_add(8));
    std::lock_guard lock(g_mutex);
    Fonts()[handle] = std::move(info);
    return handle;
}

// Converts points to pixels at 96 dpi, rounding up. 9 points gives (864 + 71) / 72 = 12, and 10
// points gives 14. Sizes below 1 count as 1, which gives 2.
int PixelsFromPoints(int points) { return (std::max(points, 1) * 96 + 71) / 72; }
// Converts pixels to points, rounding to the nearest value: 13 pixels gives (936 + 48) / 96 = 10.
// A negative height is taken by its magnitude.
int PointsFromPixels(int pixels) { return (std::abs(pixels) * 72 + 48) / 96; }

}  // namespace

// Returns the existing handle for a matching regular-weight face and size, so repeated calls share
// one handle and deleting it affects every caller. The lookup and the insert happen under one
// lock, which is why Add, which takes the lock itself, is not called.
HFONT CreateDialogFont(const std::string& face, int pointSize) {
    std::lock_guard lock(g_mutex);
    for (auto& [handle, info] : Fonts()) {
        if (info.face == face && info.pointSize == pointSize && !info.bold) {
            return handle;
        }
    }
    FontInfo info;
    info.face = face;
    info.pointSize = pointSize;
    info.pixelHeight = PixelsFromPoints(pointSize);
    auto handle = reinterpret_cast<HFONT>(g_next.fetch_add(8));
    Fonts()[handle] = info;
    return handle;
}

FontInfo GetFontInfo(HFONT font) {
    std::lock_guard lock(g_mutex);
    auto it = Fonts().find(font);
    // An unknown or deleted handle yields a default-constructed description.
    return it == Fonts().end() ? FontInfo{} : it->second;
}

// Estimates width from the height alone: each double-byte GBK character is as wide as the height,
// and every other character is half as wide. With a 12-pixel font, "ab" plus one double-byte
// character is 6 + 6 + 12 = 24.
int TextWidth(HFONT font, std::string_view gbk) {
    int height = GetFontInfo(font).pixelHeight;
    int width = 0;
    for (std::size_t i = 0; i < gbk.size();) {
        std::size_t n = platform::text::GbkCharLength(gbk, i);
        width += n == 2 ? height : height / 2;
        i += n;
    }
    return width;
}

int TextWidth(HFONT font, std::u16string_view text) {
    int height = GetFontInfo(font).pixelHeight;
    int width = 0;
    for (char16_t c : text) {
        // Same rule by code unit: units below 0x80 count half the height, and all others count the
        // full height.
        width += c < 0x80 ? height / 2 : height;
    }
    return width;
}

}  // namespace platform::ui

using platform::ui::FontInfo;

HFONT CreateFontIndirectA(const LOGFONTA* font) {
    if (!font) {
        return nullptr;
    }
    FontInfo info;
    // strnlen bounds the face at the array size, so an unterminated name is cut rather than read
    // past.
    info.face = std::string(font->lfFaceName, strnlen(font->lfFaceName, sizeof font->lfFaceName));
    // A zero height means a default of 12 pixels. Negative and positive heights are both taken by
    // their magnitude.
    info.pixelHeight = font->lfHeight == 0 ? 12 : std::abs(static_cast<int>(font->lfHeight));
    info.pointSize = platform::ui::PointsFromPixels(info.pixelHeight);
    info.bold = font->lfWeight >= FW_BOLD;
    return platform::ui::Add(info);
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR face) {
    LOGFONTA lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic);
    lf.lfUnderline = static_cast<BYTE>(underline);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (face) {
        // The face is cut at a whole GBK character so it fits the face field with room left for a
        // terminator.
        std::size_t n = platform::text::GbkFitLength(face, sizeof lf.lfFaceName - 1);
        std::memcpy(lf.lfFaceName, face, n);
    }
    return CreateFontIndirectA(&lf);
}

// Returns FALSE for an unknown handle or one already deleted.
BOOL DeleteFont(HFONT font) {
    std::lock_guard lock(platform::ui::g_mutex);
    return platform::ui::Fonts().erase(font) ? TRUE : FALSE;
}

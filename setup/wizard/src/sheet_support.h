// What the setup wizard's pages, sheet and workers share.
#pragma once

#include <string>
#include <string_view>

#include "platform/text/encoding.h"
#include "platform/ui/common_controls.h"
#include "platform/win/files.h"
#include "setup/wizard/page_support.h"

namespace Setup {

// Short aliases for the property sheet's Back, Next and Finish command ids.
constexpr int kBack = ID_WIZBACK;
constexpr int kNext = ID_WIZNEXT;
constexpr int kFinish = ID_WIZFINISH;
constexpr UINT_PTR kPageTimer = 1;

// Gbk and Wide are the two directions of the same conversion between UTF-16 and GBK, done by the
// platform encoding helpers.
inline std::string Gbk(std::u16string_view text) { return platform::text::Utf16ToGbk(text); }
inline std::u16string Wide(std::string_view gbk) { return platform::text::GbkToUtf16(gbk); }

// Any attributes count as existing, so a folder also gives true; only INVALID_FILE_ATTRIBUTES,
// from a missing path or a failed lookup, gives false.
inline bool FileExists(const std::u16string& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

using page::SetButtons;
using page::SheetItem;
using page::TakeText;

}  // namespace Setup

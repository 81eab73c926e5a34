// The host's rules for extended entity data: items follow a 1001 application name; the
// application must be registered in the drawing; strings hold at most 255 bytes; braces
// (1002) balance; an object holds at most 16 KB of it.
#pragma once

#ifndef DERO_HOST_EXTRAS
#error "the host's own header: plug-ins build against the real host's interface"
#endif

#include <string_view>
#include <vector>

#include "platform/cad/acad_status.h"
#include "platform/cad/db_object.h"

namespace platform::cad {

constexpr std::size_t kMaxXDataString = 255;
constexpr std::size_t kMaxXDataChunk = 127;  // the bytes of one binary chunk (1004)
constexpr std::size_t kMaxXDataBytes = 16383;

// The registered name of an application (as its record spells it), or false.
bool FindRegisteredApp(AcDbDatabase* database, std::string_view app, std::string& registered);
// Whether extended data holds items of the code (1000 to 1071; the application name 1001 is none).
inline bool IsXDataItemCode(int code) {
    return (code >= 1000 && code <= 1005 && code != 1001) || (code >= 1010 && code <= 1013) ||
           (code >= 1020 && code <= 1023) || (code >= 1030 && code <= 1033) || (code >= 1040 && code <= 1042) ||
           code == 1070 || code == 1071;
}

// Splits tags (1001 heads and items) into applications, checking every rule. Fails with
// eRegappIdNotFound, eXdataSizeExceeded or eInvalidInput and leaves apps unchanged.
Acad::ErrorStatus ParseXData(AcDbDatabase* database, const DxfTagList& tags, std::vector<XDataApp>& apps);
Acad::ErrorStatus ParseXData(AcDbDatabase* database, DxfTagList&& tags, std::vector<XDataApp>& apps);
// The same for a chain of result buffers (setXData's), straight from the buffers; a buffer that
// holds no value (ResbufHoldsValue) fails the chain with eInvalidResBuf before any rule.
Acad::ErrorStatus ParseXData(AcDbDatabase* database, const resbuf* chain, std::vector<XDataApp>& apps);

// Appends the application's 1001 buffer and its items at *link, moving link past them; false when
// memory ran out (what was made stays linked, for the caller to free with its chain).
bool AppendXDataResbufs(const XDataAppView& app, resbuf**& link);

}  // namespace platform::cad

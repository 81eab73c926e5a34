// A cabinet member as it lands on disk: its stored name as a path below the destination, the
// way to it, and its stored time and attributes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/win_types.h"

namespace Cabinet::detail {

// A member name as a path below the destination: either separator, no leading one, and no
// component that climbs out, names a drive or holds a character Windows refuses.
bool MakeRelative(std::u16string* name);

// Sets the stored time as the open file's creation and last-write times.
bool StampStoredTime(HANDLE file, WORD date, WORD time, WORD attributes);

// Of the stored attributes the file keeps read-only, hidden, system and archive.
DWORD KeptAttributes(WORD attributes);

// Sets the stored time and the kept attributes through the open file at once, as closing it and
// setting them by its path would leave it.
bool StampOpenFile(HANDLE file, WORD date, WORD time, WORD attributes);

// What the walk from the destination to a member found: whether a folder on the member's way
// below the destination, or the member's own file, is a link (writing the member would then write
// where the link points); whether the member's own folder was seen to be a folder; and whether its
// file was seen missing. Each part of the way is asked of once.
struct MemberWay {
    bool link = false;
    bool folderThere = false;
    bool fileMissing = false;
};

MemberWay WalkToMember(const std::u16string& destination, const std::u16string& relative);

// A stored member name as text: UTF-8 when the member says so (false in valid when it does not
// decode), else one character a byte.
std::u16string StoredNameToWide(const char* stored, std::uint16_t attributes, bool* valid);

}  // namespace Cabinet::detail

// A cabinet member as it lands on disk: its stored name as a path below the destination, the
// way to it, and its stored time and attributes.
#include "member_files.h"

#include <algorithm>
#include <string_view>

#include "platform/fdi/fdi.h"
#include "platform/text/encoding.h"
#include "platform/win/file_handles.h"
#include "platform/win/file_times.h"
#include "platform/win/files.h"

namespace Cabinet::detail {
namespace {

// The stored DOS date and time as a UTC file time; attribute 0x100 marks a time stored as UTC, any
// other is local.
bool StoredTime(WORD date, WORD time, WORD attributes, FILETIME* utc) {
    FILETIME stored{};
    if (!DosDateTimeToFileTime(date, time, &stored))
        return false;
    if (attributes & 0x100) {
        *utc = stored;
        return true;
    }
    return LocalFileTimeToFileTime(&stored, utc) != FALSE;
}

}  // namespace

// A member name as a path below the destination: either separator, no leading one, and no
// component that climbs out, names a drive or holds a character Windows refuses.
bool MakeRelative(std::u16string* name) {
    std::replace(name->begin(), name->end(), u'/', u'\\');
    name->erase(0, name->find_first_not_of(u'\\'));
    if (name->empty() || name->back() == u'\\')
        return false;
    std::size_t start = 0;
    while (start <= name->size()) {
        std::size_t end = name->find(u'\\', start);
        if (end == std::u16string::npos)
            end = name->size();
        const std::u16string_view part(name->data() + start, end - start);
        if (part.empty() || part == u"." || part == u"..")
            return false;
        for (char16_t c : part)
            if (c < 32 || c == 0xFFFD || std::u16string_view(u"<>:\"|?*").find(c) != std::u16string_view::npos)
                return false;
        start = end + 1;
    }
    return true;
}

// Sets the stored time as the open file's creation and last-write times.
bool StampStoredTime(HANDLE file, WORD date, WORD time, WORD attributes) {
    FILETIME utc{};
    return StoredTime(date, time, attributes, &utc) && SetFileTime(file, &utc, nullptr, &utc) != FALSE;
}

// Of the stored attributes the file keeps read-only, hidden, system and archive.
DWORD KeptAttributes(WORD attributes) {
    const DWORD kept = attributes & 0x27;
    return kept ? kept : FILE_ATTRIBUTE_NORMAL;
}

// Sets the stored time and the kept attributes through the open file at once, as closing it and
// setting them by its path would leave it.
bool StampOpenFile(HANDLE file, WORD date, WORD time, WORD attributes) {
    FILETIME utc{};
    if (!StoredTime(date, time, attributes, &utc))
        return false;
    FILE_BASIC_INFO info{};
    info.CreationTime.QuadPart = static_cast<LONGLONG>((ULONGLONG(utc.dwHighDateTime) << 32) | utc.dwLowDateTime);
    info.LastWriteTime = info.CreationTime;
    info.FileAttributes = KeptAttributes(attributes);
    return SetFileInformationByHandle(file, FileBasicInfo, &info, sizeof info) != FALSE;
}

MemberWay WalkToMember(const std::u16string& destination, const std::u16string& relative) {
    MemberWay way;
    for (std::size_t end = relative.find(u'\\');; end = relative.find(u'\\', end + 1)) {
        const std::u16string path = destination + relative.substr(0, end);
        const DWORD attributes = GetFileAttributesW(path.c_str());
        // Nothing there: nothing below it either.
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            way.fileMissing = true;
            return way;
        }
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            way.link = true;
            return way;
        }
        if (end == std::u16string::npos)
            return way;
        // Only the member's own folder counts: the next part is its file.
        way.folderThere =
            (attributes & FILE_ATTRIBUTE_DIRECTORY) && relative.find(u'\\', end + 1) == std::u16string::npos;
    }
}

// A stored member name as text: UTF-8 when the member says so (false in valid when it does not
// decode), else one character a byte.
std::u16string StoredNameToWide(const char* stored, std::uint16_t attributes, bool* valid) {
    const std::string_view bytes(stored ? stored : "");
    *valid = true;
    if (attributes & _A_NAME_IS_UTF) {
        std::u16string wide = platform::text::Utf8ToUtf16(bytes);
        // Undecodable or overlong forms would come back different; such a name is refused.
        if (platform::text::Utf16ToUtf8(wide) != bytes)
            *valid = false;
        return wide;
    }
    std::u16string wide;
    wide.reserve(bytes.size());
    for (unsigned char c : bytes)
        wide.push_back(c);
    return wide;
}

}  // namespace Cabinet::detail

// The computer name, the environment and short path forms.
#include "platform/win/system_info.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "file_support.h"
#include "fold_case.h"
#include "guard.h"
#include "platform/text/encoding.h"
#include "platform/win/machine.h"

// The C library's process environment: a null-terminated array of "NAME=value" strings that
// FindVariable scans directly.
extern char** environ;

namespace platform::win {
namespace {

// The value of the variable, compared without case as Windows does; false when it is not set.
bool FindVariable(std::u16string_view name, std::u16string* value) {
    // Both the wanted name and each entry's name are folded, so "Path" finds "PATH". An empty
    // name, or one containing '=', could never match an entry and is refused before the scan. The
    // first match wins.
    const std::string wanted = FoldCase(std::string_view(text::Utf16ToUtf8(name)));
    if (wanted.empty() || wanted.find('=') != std::string::npos)
        return false;
    for (char** entry = environ; entry && *entry; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        if (!equals)
            continue;
        if (FoldCase(std::string_view(*entry, static_cast<std::size_t>(equals - *entry))) == wanted) {
            *value = text::Utf8ToUtf16(equals + 1);
            return true;
        }
    }
    return false;
}

// Whether something is there at the path; when not, the last error says why.
bool PathIsThere(std::u16string_view path) {
    const FilePath resolved = ResolveFilePath(path);
    if (!resolved.ok()) {
        // The resolver's error becomes the last error, so GetShortPathNameW and GetShortPathNameA
        // return 0 with that reason.
        SetLastError(static_cast<DWORD>(resolved.error));
        return false;
    }
    struct stat st;
    if (stat(resolved.native.c_str(), &st) != 0) {
        SetLastError(static_cast<DWORD>(MissingError(resolved.native)));
        return false;
    }
    return true;
}

}  // namespace
}  // namespace platform::win

// On success *size is the length without the terminator. A null or too small buffer sets *size to
// the length plus one and fails with ERROR_BUFFER_OVERFLOW. For a 5-character name, a size of 5
// fails and reports 6, while a size of 6 succeeds and reports 5.
BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size) {
    return platform::win::Guard<BOOL>(FALSE, [&]() -> BOOL {
        if (!size) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        const std::u16string name = platform::win::ReadMachineFacts().computerName;
        if (!buffer || *size <= name.size()) {
            *size = static_cast<DWORD>(name.size() + 1);
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return FALSE;
        }
        std::memcpy(buffer, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
        *size = static_cast<DWORD>(name.size());
        return TRUE;
    });
}

// A variable that is not set returns 0 with ERROR_ENVVAR_NOT_FOUND; otherwise CopyOrNeed either
// copies the value or reports the size needed.
DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
    return platform::win::Guard<DWORD>(0u, [&]() -> DWORD {
        std::u16string value;
        if (!platform::win::FindVariable(platform::win::View(name), &value)) {
            SetLastError(ERROR_ENVVAR_NOT_FOUND);
            return 0;
        }
        return platform::win::CopyOrNeed(std::u16string_view(value), buffer, size);
    });
}

// The long path is returned unchanged as its own short form, but only once PathIsThere finds
// something at it. Otherwise the result is 0, with the last error that PathIsThere set.
DWORD GetShortPathNameW(LPCWSTR longPath, LPWSTR shortPath, DWORD size) {
    return platform::win::Guard<DWORD>(0u, [&]() -> DWORD {
        const std::u16string_view path = platform::win::View(longPath);
        if (!platform::win::PathIsThere(path))
            return 0;
        return platform::win::CopyOrNeed(path, shortPath, size);
    });
}

// Copies the narrow bytes unchanged. A null or too small buffer returns the length plus one, and
// success returns the length without the terminator; for the 4-byte "C:\x", a size of 4 returns 5.
DWORD GetShortPathNameA(LPCSTR longPath, LPSTR shortPath, DWORD size) {
    return platform::win::Guard<DWORD>(0u, [&]() -> DWORD {
        const std::string path = longPath != nullptr ? longPath : "";
        if (!platform::win::PathIsThere(platform::win::Widen(longPath)))
            return 0;
        if (shortPath == nullptr || size <= path.size())
            return static_cast<DWORD>(path.size() + 1);
        std::memcpy(shortPath, path.c_str(), path.size() + 1);
        return static_cast<DWORD>(path.size());
    });
}

// What the C runtime's low-level files and its streams share: errno for Win32 errors, opening by
// the runtime's flags, and text mode's writing.
#pragma once

#include <cerrno>
#include <cstddef>
#include <string_view>

#include "open_files.h"
#include "platform/win/crt_files.h"
#include "platform/win/last_error.h"

namespace platform::win::crt {

constexpr char kCtrlZ = 0x1A;

// errno for a Win32 error, as the runtime maps them.
int ErrnoOf(LONG error);

// Sets errno and the last error; returns what the caller passes on as its failure value.
template <typename Result>
inline Result Fail(LONG error, Result failure) {
    SetLastError(static_cast<DWORD>(error));
    errno = ErrnoOf(error);
    return failure;
}

template <typename Result>
inline Result FailErrno(int error, Result failure) {
    errno = error;
    return failure;
}

OpenFilePtr Open(std::u16string_view path, const OpenRequest& request, LONG* error);
// Writes the bytes, line feeds as carriage return and line feed in text mode.
LONG WriteTranslated(OpenFile& file, const char* data, std::size_t size, bool text);
OpenRequest RequestOf(int flags, int permission, LONG* error);
DWORD WhenceOf(int origin);

}  // namespace platform::win::crt

// The C runtime's low-level files (_open and the rest) over the open-file table.
#include "platform/win/crt_files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "crt_support.h"
#include "file_support.h"
#include "open_files.h"
#include "platform/text/encoding.h"
#include "platform/text/gbk.h"
#include "platform/win/file_handles.h"
#include "platform/win/last_error.h"
#include "platform/win/safe_points.h"

namespace platform::win {

namespace crt {

// errno for a Win32 error, as the runtime maps them.
int ErrnoOf(LONG error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_NETPATH:
        case ERROR_FILENAME_EXCED_RANGE:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            return EACCES;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_DISK_FULL:
            return ENOSPC;
        case ERROR_INVALID_HANDLE:
            return EBADF;
        case ERROR_NOT_ENOUGH_MEMORY:
            return ENOMEM;
        // Any code not listed and outside the device range becomes EINVAL.
        default:
            // The device errors (write protect, read and write faults, sharing) read as "access denied".
            if (error >= ERROR_WRITE_PROTECT && error <= 36)
                return EACCES;
            return EINVAL;
    }
}

OpenFilePtr Open(std::u16string_view path, const OpenRequest& request, LONG* error) {
    bool existed = false;
    // OpenFileCore fills existed, but the flag is not passed on, so callers cannot tell an opened
    // file from a created one.
    return OpenFileCore(path, request, error, &existed);
}

// Writes the bytes, line feeds as carriage return and line feed in text mode.
LONG WriteTranslated(OpenFile& file, const char* data, std::size_t size, bool text) {
    // Binary mode writes the bytes unchanged; text mode writes a translated copy, so "a\nb" goes
    // out as the four bytes "a\r\nb".
    std::size_t done = 0;
    if (!text)
        return WriteCore(file, data, size, &done);
    std::string out;
    // Reserves about one extra byte per sixteen for inserted carriage returns; more line feeds
    // than that simply grow the string.
    out.reserve(size + size / 16 + 1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n')
            out += '\r';
        out += data[i];
    }
    return WriteCore(file, out.data(), out.size(), &done);
}

// A bad flag combination sets *error, but the request is still built, so callers check error
// before using it.
OpenRequest RequestOf(int flags, int permission, LONG* error) {
    OpenRequest request;
    const int access = flags & (_O_WRONLY | _O_RDWR);
    if (access == (_O_WRONLY | _O_RDWR))
        *error = ERROR_INVALID_PARAMETER;
    if ((flags & _O_TEXT) && (flags & _O_BINARY))
        *error = ERROR_INVALID_PARAMETER;
    // Read and write follow from the masked access bits: _O_RDONLY only reads, _O_WRONLY only
    // writes, _O_RDWR does both.
    request.read = access != _O_WRONLY;
    request.write = access != _O_RDONLY;
    request.share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    if (flags & _O_CREAT) {
        // With _O_CREAT, _O_EXCL fails on an existing file, _O_TRUNC empties or creates it, and
        // neither opens or creates it; a permission without _S_IWRITE makes a created file
        // read-only.
        request.disposition = (flags & _O_EXCL) ? CREATE_NEW : (flags & _O_TRUNC) ? CREATE_ALWAYS : OPEN_ALWAYS;
        request.readOnly = (permission & _S_IWRITE) == 0;
    } else {
        // Without _O_CREAT the file must already exist, and _O_TRUNC empties it.
        request.disposition = (flags & _O_TRUNC) ? TRUNCATE_EXISTING : OPEN_EXISTING;
    }
    return request;
}

DWORD WhenceOf(int origin) {
    return origin == SEEK_SET ? FILE_BEGIN : origin == SEEK_CUR ? FILE_CURRENT : origin == SEEK_END ? FILE_END : 99;
}

}  // namespace crt

using namespace crt;

namespace {

// One entry of the descriptor table; shared_ptr lets a call keep using an entry after _close has
// removed it from the map.
struct LowFile {
    OpenFilePtr file;
    bool text = true;
    bool append = false;
    bool atEnd = false;     // a Ctrl-Z was read in text mode
    HANDLE lent = nullptr;  // the Win32 handle _get_osfhandle gave out, if it did
};

std::mutex lowMutex;
std::map<int, std::shared_ptr<LowFile>> lowFiles;

std::shared_ptr<LowFile> FindLow(int number) {
    std::lock_guard lock(lowMutex);
    const auto it = lowFiles.find(number);
    return it == lowFiles.end() ? nullptr : it->second;
}

// The lowest free number from 3 up, as the runtime hands them out after the standard three.
int AddLow(std::shared_ptr<LowFile> low) {
    std::lock_guard lock(lowMutex);
    // Example: with 3, 4 and 5 open and 4 then closed, the next open gets 4.
    int number = 3;
    while (lowFiles.count(number))
        ++number;
    lowFiles.emplace(number, std::move(low));
    return number;
}

int OpenLow(std::u16string_view path, int flags, int permission) {
    LONG error = ERROR_SUCCESS;
    const OpenRequest request = RequestOf(flags, permission, &error);
    if (error)
        return Fail(error, -1);
    OpenFilePtr file = Open(path, request, &error);
    if (!file)
        return Fail(error, -1);
    auto low = std::make_shared<LowFile>();
    low->file = std::move(file);
    // Text mode unless _O_BINARY is given; _O_TEXT itself is only checked by RequestOf.
    low->text = (flags & _O_BINARY) == 0;
    low->append = (flags & _O_APPEND) != 0;
    return AddLow(std::move(low));
}

// Reads raw bytes and turns each carriage return and line feed into a line feed; a carriage return
// at the end of what was read looks at the next byte and puts it back when it is not a line feed.
int ReadLow(LowFile& low, char* out, unsigned int count) {
    if (!low.file->canRead)
        return FailErrno(EBADF, -1);
    // After a Ctrl-Z in text mode every read answers 0 until _lseek clears the mark.
    if (count == 0 || (low.text && low.atEnd))
        return 0;
    std::size_t got = 0;
    if (const LONG error = ReadCore(*low.file, out, count, &got))
        return Fail(error, -1);
    if (!low.text)
        return static_cast<int>(got);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < got; ++i) {
        const char c = out[i];
        if (c == kCtrlZ) {
            low.atEnd = true;
            break;
        }
        if (c == '\r') {
            if (i + 1 < got) {
                // Inside the buffer a carriage return followed by a line feed is dropped, so the
                // pair leaves only the line feed.
                if (out[i + 1] == '\n')
                    continue;
            } else {
                // At the end of the buffer one more byte is read: for "ab\r\ncd" read with count
                // 3, the peek finds '\n', the call returns "ab\n" and the next read starts at 'c';
                // any other byte is sought back and the CR kept.
                char peek = 0;
                std::size_t more = 0;
                if (const LONG error = ReadCore(*low.file, &peek, 1, &more))
                    return Fail(error, -1);
                if (more == 1 && peek == '\n') {
                    out[kept++] = '\n';
                    break;
                }
                if (more == 1)
                    SeekCore(*low.file, -1, FILE_CURRENT, nullptr);
            }
        }
        out[kept++] = c;
    }
    return static_cast<int>(kept);
}

int WriteLow(LowFile& low, const void* buffer, unsigned int count) {
    if (!low.file->canWrite)
        return FailErrno(EBADF, -1);
    if (count == 0)
        return 0;
    // Each append write moves to the end first, so writes after a seek still land at the end.
    if (low.append)
        SeekCore(*low.file, 0, FILE_END, nullptr);
    if (const LONG error = WriteTranslated(*low.file, static_cast<const char*>(buffer), count, low.text)) {
        return Fail(error, -1);
    }
    // Answers the caller's count, not the number of bytes written after translation.
    return static_cast<int>(count);
}

}  // namespace

int _open(const char* path, int flags, int permission) {
    platform::win::SafePoint();
    if (!path)
        return FailErrno(EINVAL, -1);
    try {
        return OpenLow(Widen(path), flags, permission);
    } catch (...) {
        return FailErrno(ENOMEM, -1);
    }
}

int _wopen(const WCHAR* path, int flags, int permission) {
    platform::win::SafePoint();
    if (!path)
        return FailErrno(EINVAL, -1);
    try {
        return OpenLow(path, flags, permission);
    } catch (...) {
        return FailErrno(ENOMEM, -1);
    }
}

int _read(int file, void* buffer, unsigned int count) {
    platform::win::SafePoint();
    const auto low = FindLow(file);
    if (!low)
        return FailErrno(EBADF, -1);
    // Counts above INT_MAX are refused because the result is an int.
    if ((!buffer && count > 0) || count > INT_MAX)
        return FailErrno(EINVAL, -1);
    return ReadLow(*low, static_cast<char*>(buffer), count);
}

int _write(int file, const void* buffer, unsigned int count) {
    platform::win::SafePoint();
    const auto low = FindLow(file);
    if (!low)
        return FailErrno(EBADF, -1);
    if ((!buffer && count > 0) || count > INT_MAX)
        return FailErrno(EINVAL, -1);
    try {
        return WriteLow(*low, buffer, count);
    } catch (...) {
        return FailErrno(ENOMEM, -1);
    }
}

long _lseek(int file, long offset, int origin) {
    platform::win::SafePoint();
    const auto low = FindLow(file);
    if (!low)
        return FailErrno(EBADF, -1L);
    std::int64_t position = 0;
    if (const LONG error = SeekCore(*low->file, offset, WhenceOf(origin), &position)) {
        // ERROR_NEGATIVE_SEEK is reported as ERROR_INVALID_PARAMETER.
        return Fail(error == ERROR_NEGATIVE_SEEK ? ERROR_INVALID_PARAMETER : error, -1L);
    }
    // A successful seek clears the Ctrl-Z mark, so text reads go on from the new position.
    low->atEnd = false;
    return static_cast<long>(position);
}

int _close(int file) {
    platform::win::SafePoint();
    std::shared_ptr<LowFile> low;
    {
        std::lock_guard lock(lowMutex);
        const auto it = lowFiles.find(file);
        if (it == lowFiles.end())
            return FailErrno(EBADF, -1);
        // The entry leaves the table under the lock, so the number can be reused at once while
        // this call finishes the close.
        low = std::move(it->second);
        lowFiles.erase(it);
    }
    // A lent Win32 handle is taken back before the file closes.
    if (low->lent)
        TakeBackFileHandle(low->lent);
    if (const LONG error = CloseCore(*low->file))
        return Fail(error, -1);
    return 0;
}

std::intptr_t _get_osfhandle(int file) {
    std::lock_guard lock(lowMutex);
    const auto it = lowFiles.find(file);
    if (it == lowFiles.end())
        return FailErrno(EBADF, std::intptr_t(-1));
    LowFile& low = *it->second;
    try {
        // The handle is lent once and then reused, so repeated calls give the same value until
        // _close.
        if (!low.lent)
            low.lent = LendFileHandle(low.file);
    } catch (...) {
        return FailErrno(ENOMEM, std::intptr_t(-1));
    }
    return reinterpret_cast<std::intptr_t>(low.lent);
}

}  // namespace platform::win

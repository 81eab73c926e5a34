// The C runtime's streams (fopen and the rest) over the open-file table.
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

using namespace crt;

// The object behind each FILE*: file holds the open file and buffer holds raw bytes read ahead,
// while atEnd and failed back feof and ferror.
struct FILE {
    OpenFilePtr file;
    bool text = true;
    bool append = false;
    bool atEnd = false;
    bool failed = false;
    // Bytes read ahead from the file, untranslated, so that positions stay those of the file.
    std::vector<char> buffer;
    // Index of the next unread byte in buffer; buffer.size() - next is what is still read ahead,
    // and the file's own position lies that far beyond the stream's.
    std::size_t next = 0;
};

namespace {

constexpr std::size_t kReadAhead = 4096;

// Parses "r", "w", "a", with "+" and "t" or "b" in any order after the first letter.
bool ParseMode(std::u16string_view mode, int* flags) {
    // "rb+" and "r+b" both open for reading and writing in binary; "rbb", "r++", "rx" or a first
    // letter other than r, w or a fail.
    if (mode.empty())
        return false;
    switch (mode[0]) {
        case u'r':
            *flags = _O_RDONLY;
            break;
        case u'w':
            *flags = _O_WRONLY | _O_CREAT | _O_TRUNC;
            break;
        case u'a':
            *flags = _O_WRONLY | _O_CREAT | _O_APPEND;
            break;
        default:
            return false;
    }
    bool plus = false;
    bool kind = false;
    for (const char16_t c : mode.substr(1)) {
        if (c == u'+' && !plus) {
            // "+" swaps the access bits for _O_RDWR and keeps create, truncate and append.
            plus = true;
            *flags = (*flags & ~(_O_WRONLY | _O_RDWR)) | _O_RDWR;
        } else if ((c == u'b' || c == u't') && !kind) {
            kind = true;
            *flags |= c == u'b' ? _O_BINARY : _O_TEXT;
        } else {
            return false;
        }
    }
    return true;
}

FILE* OpenStream(std::u16string_view path, std::u16string_view mode) {
    int flags = 0;
    if (!ParseMode(mode, &flags))
        return FailErrno(EINVAL, static_cast<FILE*>(nullptr));
    LONG error = ERROR_SUCCESS;
    // Every stream passes read and write permission, so a file created through fopen is never
    // read-only; error needs no check here, as ParseMode never yields the flag combinations
    // RequestOf rejects.
    const OpenRequest request = RequestOf(flags, _S_IREAD | _S_IWRITE, &error);
    OpenFilePtr file = Open(path, request, &error);
    if (!file)
        return Fail(error, static_cast<FILE*>(nullptr));
    auto stream = std::make_unique<FILE>();
    stream->file = std::move(file);
    stream->text = (flags & _O_BINARY) == 0;
    stream->append = (flags & _O_APPEND) != 0;
    // Taken now, so that reading never allocates.
    stream->buffer.reserve(kReadAhead);
    return stream.release();
}

std::size_t Buffered(const FILE& stream) { return stream.buffer.size() - stream.next; }

// Puts the bytes read ahead back, so that the file's position is the stream's again.
void DropReadAhead(FILE& stream) {
    // Seeks back by the unread count, e.g. 4096 read ahead with 100 used moves the file back 3996.
    if (const std::size_t unread = Buffered(stream)) {
        SeekCore(*stream.file, -static_cast<std::int64_t>(unread), FILE_CURRENT, nullptr);
    }
    stream.buffer.clear();
    stream.next = 0;
}

// Makes at least one byte available; false at the end of the file or on error (with the flags set).
bool Fill(FILE& stream) {
    if (Buffered(stream) > 0)
        return true;
    if (stream.atEnd || stream.failed)
        return false;
    // Sized to a whole block for the read, then cut to what arrived; the capacity reserved at open
    // keeps this from allocating.
    stream.buffer.resize(kReadAhead);
    stream.next = 0;
    std::size_t got = 0;
    const LONG error = ReadCore(*stream.file, stream.buffer.data(), kReadAhead, &got);
    stream.buffer.resize(got);
    if (error) {
        stream.failed = true;
        Fail(error, 0);
        return false;
    }
    // A read of zero bytes marks the end of the file and leaves the buffer empty.
    if (got == 0)
        stream.atEnd = true;
    return got > 0;
}

// The next character, with text mode's translation; EOF at the end of the file or on error.
int GetChar(FILE& stream) {
    if (!Fill(stream))
        return EOF;
    const char c = stream.buffer[stream.next++];
    if (!stream.text)
        return static_cast<unsigned char>(c);
    if (c == kCtrlZ) {
        // The Ctrl-Z stays in the buffer, so Fill keeps finding it and every later read answers
        // EOF until a seek.
        --stream.next;
        stream.atEnd = true;
        return EOF;
    }
    // A CR followed by LF reads as one LF, even when the LF starts the next block; a CR followed
    // by anything else, or by the end of the file, comes back as itself.
    if (c == '\r' && Fill(stream) && stream.buffer[stream.next] == '\n') {
        ++stream.next;
        return '\n';
    }
    return static_cast<unsigned char>(c);
}

bool CanRead(FILE* stream) {
    if (!stream)
        return FailErrno(EINVAL, false);
    // Reading a stream opened only for writing also sets its error flag.
    if (!stream->file->canRead) {
        stream->failed = true;
        return FailErrno(EBADF, false);
    }
    return true;
}

}  // namespace

FILE* fopen(const char* path, const char* mode) {
    platform::win::SafePoint();
    if (!path || !mode)
        return FailErrno(EINVAL, static_cast<FILE*>(nullptr));
    try {
        return OpenStream(Widen(path), Widen(mode));
    } catch (...) {
        return FailErrno(ENOMEM, static_cast<FILE*>(nullptr));
    }
}

FILE* _wfopen(const WCHAR* path, const WCHAR* mode) {
    platform::win::SafePoint();
    if (!path || !mode)
        return FailErrno(EINVAL, static_cast<FILE*>(nullptr));
    try {
        return OpenStream(path, mode);
    } catch (...) {
        return FailErrno(ENOMEM, static_cast<FILE*>(nullptr));
    }
}

std::size_t fread(void* buffer, std::size_t size, std::size_t count, FILE* stream) {
    platform::win::SafePoint();
    if (size == 0 || count == 0)
        return 0;
    if (!CanRead(stream) || !buffer)
        return 0;
    auto* out = static_cast<char*>(buffer);
    const std::size_t total = size * count;
    std::size_t done = 0;
    if (!stream->text) {
        // Binary reads take what is read ahead, then the rest straight from the file.
        const std::size_t first = std::min(Buffered(*stream), total);
        std::copy_n(stream->buffer.data() + stream->next, first, out);
        stream->next += first;
        done = first;
        if (done < total && !stream->atEnd && !stream->failed) {
            std::size_t got = 0;
            if (const LONG error = ReadCore(*stream->file, out + done, total - done, &got)) {
                stream->failed = true;
                Fail(error, 0);
            }
            done += got;
            // A short read without error marks the end of the file.
            if (done < total && !stream->failed)
                stream->atEnd = true;
        }
        // Whole items only: size 4 and count 3 with 10 bytes read return 2, and the two extra
        // bytes stay consumed.
        return done / size;
    }
    // Text mode reads through GetChar, so CR LF pairs and a Ctrl-Z are handled as in the other
    // reads.
    while (done < total) {
        const int c = GetChar(*stream);
        if (c == EOF)
            break;
        out[done++] = static_cast<char>(c);
    }
    return done / size;
}

std::size_t fwrite(const void* buffer, std::size_t size, std::size_t count, FILE* stream) {
    platform::win::SafePoint();
    if (size == 0 || count == 0)
        return 0;
    if (!stream || !buffer)
        return FailErrno(EINVAL, std::size_t{0});
    if (!stream->file->canWrite) {
        stream->failed = true;
        return FailErrno(EBADF, std::size_t{0});
    }
    try {
        // Read-ahead is put back first, so the write lands at the stream's position and not past
        // the bytes read ahead.
        DropReadAhead(*stream);
        if (stream->append)
            SeekCore(*stream->file, 0, FILE_END, nullptr);
        if (const LONG error =
                WriteTranslated(*stream->file, static_cast<const char*>(buffer), size * count, stream->text)) {
            stream->failed = true;
            return Fail(error, std::size_t{0});
        }
    } catch (...) {
        stream->failed = true;
        return FailErrno(ENOMEM, std::size_t{0});
    }
    // Answers count even when text mode wrote more bytes than it was given.
    return count;
}

char* fgets(char* buffer, int size, FILE* stream) {
    platform::win::SafePoint();
    if (!buffer || size <= 0)
        return FailErrno(EINVAL, static_cast<char*>(nullptr));
    if (!CanRead(stream))
        return nullptr;
    int done = 0;
    // Stops after size - 1 characters or after a line feed, which is kept; with size 1 nothing is
    // read and the call returns null.
    while (done < size - 1) {
        const int c = GetChar(*stream);
        if (c == EOF)
            break;
        buffer[done++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    // After a read error the call returns null even when characters were stored.
    if (done == 0 || stream->failed)
        return nullptr;
    buffer[done] = 0;
    return buffer;
}

int fseek(FILE* stream, long offset, int origin) {
    platform::win::SafePoint();
    if (!stream)
        return FailErrno(EINVAL, -1);
    // Example: with 100 of 4096 read-ahead bytes used, fseek(stream, 10, SEEK_CUR) moves the file
    // by 10 - 3996 and lands it at 110.
    std::int64_t distance = offset;
    // The stream's position is the file's less what was read ahead.
    if (origin == SEEK_CUR)
        distance -= static_cast<std::int64_t>(Buffered(*stream));
    stream->buffer.clear();
    stream->next = 0;
    if (const LONG error = SeekCore(*stream->file, distance, WhenceOf(origin), nullptr)) {
        return Fail(error == ERROR_NEGATIVE_SEEK ? ERROR_INVALID_PARAMETER : error, -1);
    }
    // Clears the end mark but not the error flag.
    stream->atEnd = false;
    return 0;
}

long ftell(FILE* stream) {
    platform::win::SafePoint();
    if (!stream)
        return FailErrno(EINVAL, -1L);
    std::int64_t position = 0;
    if (const LONG error = SeekCore(*stream->file, 0, FILE_CURRENT, &position))
        return Fail(error, -1L);
    // Example: the file at 4096 with 3996 bytes unread gives 100; in text mode this is a byte
    // offset that counts each carriage return.
    return static_cast<long>(position - static_cast<std::int64_t>(Buffered(*stream)));
}

int feof(FILE* stream) { return stream && stream->atEnd ? 1 : 0; }

int ferror(FILE* stream) { return stream && stream->failed ? 1 : 0; }

int fclose(FILE* stream) {
    platform::win::SafePoint();
    if (!stream)
        return FailErrno(EINVAL, EOF);
    // Owned from here on, so the FILE is freed even when closing the file fails.
    const std::unique_ptr<FILE> owned(stream);
    if (const LONG error = CloseCore(*owned->file))
        return Fail(error, EOF);
    return 0;
}

int fputws(const WCHAR* text, FILE* stream) {
    if (!text || !stream)
        return FailErrno(EINVAL, EOF);
    try {
        const std::u16string_view wide(text);
        // An empty string answers 0 without writing.
        if (wide.empty())
            return 0;
        std::string bytes;
        // Text streams get GBK bytes; binary streams get each UTF-16 unit low byte first, e.g.
        // u'A' as 0x41 then 0x00.
        if (stream->text) {
            bytes = text::Utf16ToGbk(wide);
        } else {
            for (const char16_t unit : wide) {
                bytes += static_cast<char>(unit & 0xFF);
                bytes += static_cast<char>(unit >> 8);
            }
        }
        return fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() ? 0 : EOF;
    } catch (...) {
        return FailErrno(ENOMEM, EOF);
    }
}

WCHAR* fgetws(WCHAR* buffer, int size, FILE* stream) {
    if (!buffer || size <= 0)
        return FailErrno(EINVAL, static_cast<WCHAR*>(nullptr));
    if (!CanRead(stream))
        return nullptr;
    int done = 0;
    while (done < size - 1) {
        const int first = GetChar(*stream);
        if (first == EOF)
            break;
        char16_t unit;
        // Binary streams rebuild each unit from two bytes, low byte first, as fputws writes them.
        if (!stream->text) {
            const int second = GetChar(*stream);
            if (second == EOF)
                break;  // half a code unit at the end is dropped
            unit = static_cast<char16_t>(first | (second << 8));
        } else if (text::IsGbkLeadByte(static_cast<unsigned char>(first))) {
            // A double-byte character; a lead byte cut off by the end of the file reads as '?'.
            const int second = GetChar(*stream);
            if (second == EOF) {
                unit = u'?';
            } else {
                const char pair[2] = {static_cast<char>(first), static_cast<char>(second)};
                const std::u16string wide = text::GbkToUtf16(std::string_view(pair, 2));
                // A pair that converts to anything but one unit becomes '?'.
                unit = wide.size() == 1 ? wide[0] : u'?';
            }
        } else {
            // Any other byte becomes the unit of the same value, U+0000 to U+00FF.
            unit = static_cast<char16_t>(first);
        }
        buffer[done++] = unit;
        if (unit == u'\n')
            break;
    }
    // As with fgets, nothing read or a read error returns null; otherwise the units are
    // terminated.
    if (done == 0 || stream->failed)
        return nullptr;
    buffer[done] = 0;
    return buffer;
}

}  // namespace platform::win

/*
 * Reads a fixed-size directory from the end of the program file, checks it, and copies the payload
 * entries stored before it into a folder. ReadPayloadDirectory fills a PayloadDirectory with the
 * file size, each slot's UTF-16 name and byte count, and the offset of the first entry.
 * CheckPayloadDirectory then requires the entries to fit between that offset and the directory,
 * and ExtractAppendedPayload copies only after both succeed. Entries lie back to back in slot
 * order, so an entry starts at the first offset plus the counts of the entries before it.
 */
#include "setup/program/payload_directory.h"

#include <vector>

#include "platform/win/code_pages.h"
#include "platform/win/crt_files.h"
#include "platform/win/files.h"

namespace Setup {
namespace {

namespace crt = platform::win;

// Byte offsets inside the directory block: names start at 128 in 128-byte slots, counts at 4224 as
// 4-byte integers, and the first entry's offset at 4352; this spacing leaves room for 32 names and
// 32 counts.
constexpr std::size_t kNamesAt = 128;
constexpr std::size_t kCountsAt = 4224;
constexpr std::size_t kOffsetAt = 4352;

// Builds a little-endian signed value whatever the alignment or host byte order: bytes 10 00 00 00
// give 16, and FF FF FF FF give -1 after the cast.
std::int32_t Int32At(const unsigned char* bytes) {
    const std::uint32_t value = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                                static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    return static_cast<std::int32_t>(value);
}

// The path in the ANSI code page, as the runtime's narrow file calls take it; empty when it
// does not fit 260 bytes.
std::string Ansi(const std::u16string& path) {
    char buffer[260] = {};
    // The -1 length converts the terminator too, so success leaves a terminated string in the
    // buffer; a path needing more room makes the call return 0.
    const int n = WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, buffer, sizeof buffer, nullptr, nullptr);
    return n > 0 ? std::string(buffer) : std::string();
}

// Turns a path from the same code page back into wide text; the result is empty when conversion
// fails or needs more than 260 characters.
std::u16string Wide(const std::string& ansi) {
    char16_t buffer[260] = {};
    const int n = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, buffer, 260);
    return n > 0 ? std::u16string(buffer) : std::u16string();
}

// Fails for a missing path and for a folder, so a folder never passes as the program; the halves
// join as high shifted by 32, so high 1 and low 0 give 4294967296.
bool FileSize(const std::u16string& path, std::int64_t* size) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return false;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return false;
    *size = static_cast<std::int64_t>(static_cast<std::uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow);
    return true;
}

bool Contains(const std::u16string& text, std::u16string_view part) { return text.find(part) != std::u16string::npos; }

}  // namespace

// Accepts one to kPayloadNameLength characters with no control character, no DEL and none of the
// characters Windows reserves in names; with backslash, slash and colon rejected, "..\\x" or "C:x"
// cannot place a file outside the target folder.
bool IsPlainPayloadName(const std::u16string& name) {
    if (name.empty() || name.size() > static_cast<std::size_t>(kPayloadNameLength))
        return false;
    for (char16_t c : name) {
        if (c < 0x20 || c == 0x7F)
            return false;
        if (std::u16string_view(u"\\/:*?\"<>|").find(c) != std::u16string_view::npos)
            return false;
    }
    // Windows drops trailing dots and blanks: "..." would be the folder itself.
    return name.back() != u'.' && name.back() != u' ';
}

// A slot counts as an entry only with a name of five or more characters; shorter names, the empty
// one included, are skipped by the check and the extraction and add nothing to later offsets.
bool IsPayloadEntry(const std::u16string& name) { return name.size() >= 5; }

// Returns 1 with the directory filled, or 0 when the file is missing, a folder, shorter than the
// directory, or cannot be opened or fully read; on 0 the directory is left untouched.
int ReadPayloadDirectory(const std::u16string& programPath, PayloadDirectory* directory) {
    std::int64_t size = 0;
    if (!FileSize(programPath, &size) || size < kPayloadDirectorySize)
        return 0;
    // The narrow open takes the ANSI form; a path too long for it becomes empty and the open
    // fails.
    crt::FILE* file = crt::fopen(Ansi(programPath).c_str(), "rb");
    if (!file)
        return 0;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(kPayloadDirectorySize));
    // The directory is the file's last kPayloadDirectorySize bytes, and a short read counts as
    // failure.
    const bool read = crt::fseek(file, static_cast<long>(size - kPayloadDirectorySize), SEEK_SET) == 0 &&
                      crt::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    crt::fclose(file);
    if (!read)
        return 0;
    // Kept so CheckPayloadDirectory can bound the entries by where the directory begins.
    directory->fileSize = size;
    for (int slot = 0; slot < kPayloadSlots; ++slot) {
        const unsigned char* name = bytes.data() + kNamesAt + static_cast<std::size_t>(slot) * 128;
        std::u16string text;
        for (int i = 0; i < kPayloadNameLength; ++i) {
            // Each character is two bytes, low byte first; a name ends at the first zero character
            // or after kPayloadNameLength characters, so a full slot needs no terminator.
            const char16_t c = static_cast<char16_t>(name[2 * i] | name[2 * i + 1] << 8);
            if (c == 0)
                break;
            text += c;
        }
        directory->names[static_cast<std::size_t>(slot)] = text;
        directory->counts[static_cast<std::size_t>(slot)] =
            Int32At(bytes.data() + kCountsAt + static_cast<std::size_t>(slot) * 4);
    }
    directory->firstOffset = Int32At(bytes.data() + kOffsetAt);
    return 1;
}

// Fails on a negative first offset, on any negative count (even in a skipped slot) and on an entry
// name that is not plain; otherwise the entries must end by the directory start. Example: with
// fileSize 10000, a first offset of 100 and counts 200 and 300, the end is 600, which passes while
// 600 <= 10000 - kPayloadDirectorySize. The 64-bit sum cannot overflow from 32-bit counts.
bool CheckPayloadDirectory(const PayloadDirectory& directory) {
    if (directory.firstOffset < 0)
        return false;
    std::int64_t end = directory.firstOffset;
    for (int slot = 0; slot < kPayloadSlots; ++slot) {
        const std::u16string& name = directory.names[static_cast<std::size_t>(slot)];
        const std::int32_t count = directory.counts[static_cast<std::size_t>(slot)];
        if (count < 0)
            return false;
        if (!IsPayloadEntry(name))
            continue;
        if (!IsPlainPayloadName(name))
            return false;
        end += count;
    }
    return end <= directory.fileSize - kPayloadDirectorySize;
}

// Returns 0 with nothing written when the directory fails to read or check, or the program cannot
// be reopened; otherwise it returns 1, even if some entries could not be written. Paths is indexed
// by slot and set only for entries written whole; count counts those written, leaving out the two
// wizard pictures.
int ExtractAppendedPayload(const std::u16string& programPath, const std::u16string& folder, PayloadPaths* paths,
                           int* count) {
    *count = 0;
    PayloadDirectory directory;
    if (!ReadPayloadDirectory(programPath, &directory) || !CheckPayloadDirectory(directory))
        return 0;
    // The folder is made only when missing; if that fails, each entry's open fails and the entry
    // is skipped.
    if (GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES)
        CreateDirectoryW(folder.c_str(), nullptr);
    crt::FILE* program = crt::fopen(Ansi(programPath).c_str(), "rb");
    if (!program)
        return 0;
    const std::string ansiFolder = Ansi(folder);
    std::int64_t position = directory.firstOffset;
    std::vector<char> buffer(64 * 1024);
    for (int slot = 0; slot < kPayloadSlots; ++slot) {
        const std::u16string& name = directory.names[static_cast<std::size_t>(slot)];
        if (!IsPayloadEntry(name))
            continue;
        const std::int64_t size = directory.counts[static_cast<std::size_t>(slot)];
        const std::int64_t from = position;
        // An entry that cannot be written still owns its bytes: the next one starts after them.
        position += size;
        const std::string path = ansiFolder + "\\" + Ansi(name);
        // An earlier file of the same name is removed first, so a failed write cannot leave the
        // old one in its place.
        DeleteFileA(path.c_str());
        crt::FILE* out = crt::fopen(path.c_str(), "wb");
        if (!out)
            continue;
        std::int64_t left = size;
        bool ok = crt::fseek(program, static_cast<long>(from), SEEK_SET) == 0;
        // Copies in pieces of at most 64 KiB, so an entry of 150000 bytes takes 65536, 65536 and
        // 18928. A read of zero bytes before the count is reached ends the copy as a failure.
        while (ok && left > 0) {
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(buffer.size())));
            const std::size_t got = crt::fread(buffer.data(), 1, want, program);
            ok = got > 0 && crt::fwrite(buffer.data(), 1, got, out) == got;
            left -= static_cast<std::int64_t>(got);
        }
        const bool closed = crt::fclose(out) == 0;
        if (!ok || !closed) {
            // A part-written file would pass for the whole one.
            DeleteFileA(path.c_str());
            continue;
        }
        // Stored as the wide form of the ANSI path that was actually opened.
        const std::u16string written = Wide(path);
        (*paths)[static_cast<std::size_t>(slot)] = written;
        // The test looks for the names anywhere in the full path, so any entry whose path contains
        // either picture name is left out of the count.
        if (!Contains(written, kWatermarkPictureName) && !Contains(written, kHeaderPictureName))
            ++*count;
    }
    crt::fclose(program);
    return 1;
}

}  // namespace Setup

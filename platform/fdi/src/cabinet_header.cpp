/*
 * Lists the folder value stored in each member entry of a cabinet, reading the file through the
 * given mspack_system so that the caller's callbacks do the I/O. ReadMemberPlaces checks the
 * "MSCF" signature and takes the entry offset and the entry count from the fixed 36-byte header.
 * It then walks the entries, each 16 fixed bytes followed by a zero-ended name. Any failed seek,
 * read or bound check returns false, and places may then be partly filled.
 */
#include "cabinet_header.h"

#include <cstring>

namespace {

// Little-endian: the bytes 01 02 03 04 read as 0x04030201.
std::uint32_t Get32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
std::uint16_t Get16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

}  // namespace

bool ReadMemberPlaces(mspack_system* system, const char* path, std::vector<MemberPlace>* places) {
    places->clear();
    mspack_file* file = system->open(system, path, MSPACK_SYS_OPEN_READ);
    if (!file)
        return false;
    bool ok = false;
    do {
        if (system->seek(file, 0, MSPACK_SYS_SEEK_END))
            break;
        const off_t size = system->tell(file);
        if (size < 36 || size > 0x7FFFFFFF || system->seek(file, 0, MSPACK_SYS_SEEK_START))
            break;
        // The file is read through a block of it (read_ahead.h): a few bytes at a time cost the
        // caller's file no more reads.
        const auto get = [&](unsigned char* out, int count) { return system->read(file, out, count) == count; };
        unsigned char header[36];
        if (!get(header, sizeof header) || std::memcmp(header, "MSCF", 4) != 0)
            break;
        const std::uint32_t filesAt = Get32(header + 16);
        const std::uint16_t count = Get16(header + 28);
        // An entry offset past the end of the file fails here. An offset equal to the size passes,
        // but the first entry read then fails unless count is 0.
        if (filesAt > static_cast<std::uint32_t>(size) || system->seek(file, filesAt, MSPACK_SYS_SEEK_START))
            break;
        places->reserve(count);
        bool whole = true;
        for (std::uint16_t i = 0; i < count && whole; ++i) {
            unsigned char entry[16];
            if (!get(entry, sizeof entry)) {
                whole = false;
                break;
            }
            places->push_back(MemberPlace{Get16(entry + 8)});
            unsigned char c = 1;
            // Name bytes are read up to and including the zero. A name whose first 257 bytes hold
            // no zero fails.
            for (int length = 0; c != 0; ++length)
                if (length > 256 || !get(&c, 1)) {
                    whole = false;
                    break;
                }
        }
        ok = whole;
    } while (false);
    // The file is closed on every path once it has opened, whether ok or not.
    system->close(file);
    return ok;
}

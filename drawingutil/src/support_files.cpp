/*
 * Finds a file on the host's search path and reads all of its bytes into a string, reporting
 * whether it was not found, could not be opened or read, or was read.
 */
#include "drawingutil/support_files.h"

#include <memory>

#include "platform/cad/file_search.h"
#include "platform/cad/resbuf.h"
#include "platform/win/file_handles.h"
#include "platform/win/files.h"

namespace drawingutil {
namespace {

struct CloseFile {
    void operator()(HANDLE file) const { CloseHandle(file); }
};

}  // namespace

SupportFileRead ReadSupportFile(const char* bareName, std::string& content) {
    // Cleared first, so the content is empty on every failure.
    content.clear();
    char found[260] = {};
    if (acedFindFile(bareName, found) != RTNORM)
        return SupportFileRead::kNotFound;
    // Sharing reads and writes lets the file be read while another program holds it open.
    const HANDLE opened = CreateFileA(found, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE)
        return SupportFileRead::kNotOpened;
    // The handle is closed on every return from here on.
    const std::unique_ptr<void, CloseFile> file(opened);
    // The bytes as they stand, so that the line ends reach the caller as the file has them.
    char chunk[4096];
    for (;;) {
        DWORD got = 0;
        // A failed read is reported as not opened and drops whatever was already read.
        if (!ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr)) {
            content.clear();
            return SupportFileRead::kNotOpened;
        }
        // Zero bytes read marks the end of the file.
        if (got == 0)
            return SupportFileRead::kRead;
        content.append(chunk, got);
    }
}

}  // namespace drawingutil

// A whole file read through a read-only view of its pages, for the stand-ins' own use (the host's
// drawing reader): pages given back leave the process and come again from the file when read once
// more, so that a reader of a large file need not hold all of it at once.
#pragma once

#ifndef DERO_HOST_EXTRAS
#error "the stand-in's own header: plug-ins build against the real Windows interface"
#endif

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::win {

class MappedFile {
public:
    // The regular file at a Linux path, as long as it is when opened. Not ok() for a file that
    // cannot be opened, is not a regular file, is empty or has grown since its length was taken:
    // the caller reads those otherwise.
    explicit MappedFile(const std::string& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    bool ok() const { return data_ != nullptr; }
    std::string_view text() const { return {data_, size_}; }
    // Gives back the whole pages inside part, which lies in text(); reading them again is allowed.
    void GiveBack(std::string_view part) const;
    // Whether another program shortened the file while it was mapped: what was cut off reads as
    // zero bytes rather than ending the program.
    bool Shortened() const;

private:
    const char* data_ = nullptr;
    std::size_t size_ = 0;
    int slot_ = -1;
};

}  // namespace platform::win

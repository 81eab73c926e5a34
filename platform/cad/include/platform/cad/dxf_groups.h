// The group stream of an ASCII DXF file: pairs of a code line and a value line, each pair with the
// line number of its code so that a complaint can say where the file went wrong.
#pragma once

#ifndef DERO_HOST_EXTRAS
#error "the host's own header: plug-ins build against the real host's interface"
#endif

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace platform::cad {

// The text whose groups are being read: a group holds where its value starts in it, not the value.
// Set for the length of a read by DxfGroupText.
namespace dxf_detail {
extern thread_local std::string_view groupText __attribute__((tls_model("initial-exec")));
}

class DxfGroupText {
public:
    explicit DxfGroupText(std::string_view text) : before_(dxf_detail::groupText) { dxf_detail::groupText = text; }
    ~DxfGroupText() { dxf_detail::groupText = before_; }
    DxfGroupText(const DxfGroupText&) = delete;
    DxfGroupText& operator=(const DxfGroupText&) = delete;

private:
    std::string_view before_;
};

// Where the line that goes on at `at` ends: at its line feed, or at the end of the text. Eight bytes
// a step and inline: it is asked for every line of a file, and nearly all are shorter than that.
inline std::size_t DxfLineEnd(std::string_view text, std::size_t at) {
    static_assert(std::endian::native == std::endian::little, "the first line feed is the lowest byte found");
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHigh = 0x8080808080808080u;
    for (; text.size() - at >= 8; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + at, 8);
        std::uint64_t x = word ^ (kOnes * '\n');
        // The lowest byte flagged is the first zero byte of x; bytes above it may be flagged wrongly.
        if (std::uint64_t found = (x - kOnes) & ~x & kHigh; found != 0)
            return at + static_cast<std::size_t>(std::countr_zero(found) >> 3);
    }
    for (; at < text.size(); ++at)
        if (text[at] == '\n')
            return at;
    return text.size();
}

// Eight bytes: a large drawing has tens of millions of groups, all held until its objects are
// built, and the value's length follows from the text.
struct DxfGroup {
    // The value of the end marker, which is kept without what follows it on its line.
    static constexpr std::uint32_t kEofValue = UINT32_MAX;

    DxfGroup() = default;
    DxfGroup(int groupCode, std::uint32_t valueAt) : code(groupCode), at_(valueAt) {}

    // Without the line end; points into the text of DxfGroupText.
    std::string_view value() const {
        if (at_ == kEofValue)
            return "EOF";
        std::string_view text = dxf_detail::groupText;
        std::string_view line(text.data() + at_, DxfLineEnd(text, at_) - at_);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        return line;
    }

    // The text from the value on to the end of the text ("EOF" for the end marker), for a reader
    // that finds the value's end itself as it goes.
    std::string_view valueOnward() const {
        if (at_ == kEofValue)
            return "EOF";
        std::string_view text = dxf_detail::groupText;
        return std::string_view(text.data() + at_, text.size() - at_);
    }

    int code = 0;

private:
    std::uint32_t at_ = 0;
};

// The line of a group's code, counting from 1. Every group takes two lines, so the line follows
// from the group's place in the file's groups, of which it must be one.
inline int DxfLineOf(const std::vector<DxfGroup>& groups, const DxfGroup& group) {
    return 2 * static_cast<int>(&group - groups.data()) + 1;
}

// Splits the text into groups, up to and with the first "0 EOF"; what follows it is not read.
// False, with error naming the line, for a code that is not a whole number or a file that ends
// between a code and its value. The groups' values are read while a DxfGroupText of the text
// lives.
bool SplitDxfGroups(std::string_view text, std::vector<DxfGroup>& groups, std::string& error);

// The value without the blanks that writers put around numbers. Inline: it is asked of nearly
// every group of a file.
inline std::string_view TrimDxfValue(std::string_view value) {
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
    return value;
}

}  // namespace platform::cad

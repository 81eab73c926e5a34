/*
 * Decides whether a GBK-encoded string can serve as a file name.
 */
#include "drawingutil/file_names.h"

#include <algorithm>

#include "platform/text/gbk.h"

namespace drawingutil {

bool IsUsableFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    std::size_t last = 0;
    for (std::size_t at = 0; at < name.size();) {
        // At least 1, so the scan always advances; control and reserved characters are tested only
        // on single-byte characters, since GBK trail bytes may take those values.
        const std::size_t length = std::max<std::size_t>(1, platform::text::GbkCharLength(name, at));
        if (length == 1) {
            const unsigned char c = static_cast<unsigned char>(name[at]);
            if (c < 0x20 || c == 0x7F)
                return false;
            if (std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos)
                return false;
        }
        last = at;
        at += length;
    }
    // A trailing dot or space is rejected only when the final character is single-byte.
    const bool singleByteLast = last == name.size() - 1;
    return !(singleByteLast && (name.back() == '.' || name.back() == ' '));
}

}  // namespace drawingutil

/*
 * Copies one attribute value, chosen by field position, into a caller's buffer as a
 * zero-terminated string cut to fit the buffer.
 */
#include "platform/gis/w60area.h"

#include <cstring>

#include "attribute_values.h"
#include "platform/text/gbk.h"

LONG GisGetFieldText(const CATT_STRU* structure, const ATT_VALUES* values, short position, char* buffer, short size,
                     LONG, LONG) {
    if (structure == nullptr || values == nullptr || buffer == nullptr || size < 1 || position < 0 ||
        position >= structure->fieldCount || static_cast<std::size_t>(position) >= values->values.size())
        return 0;
    // Cuts to at most size - 1 bytes so the terminator always fits, without splitting a GBK
    // character. With size 4, "乗昇乗昇" yields only "乗", because a second two-byte character would
    // need 4 bytes.
    const std::string text = platform::text::TruncateGbk(values->values[static_cast<std::size_t>(position)],
                                                         static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return 1;
}

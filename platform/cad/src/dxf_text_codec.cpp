/*
 * Turns the raw bytes of DXF text values into GBK text, whatever encoding the file used.
 * FindUtf8Text and CountUtf8Text scan every non-comment value to judge whether the non-ASCII ones
 * are UTF-8. That verdict and the file's code page fix the decoder's kind once, in its
 * constructor. Decode passes ASCII through and converts UTF-8 or other code pages through UTF-16
 * to GBK, writing characters GBK lacks as \U+XXXX escapes. Where the raw text held escapes, it
 * then turns those GBK can show back into characters. EscapeInvalidGbk repairs text labelled GBK
 * that holds bytes GBK does not define.
 */
#include "platform/cad/dxf_text_codec.h"

#include <iconv.h>

#include <cstdio>

#include "platform/text/encoding.h"
#include "platform/text/gbk.h"

namespace platform::cad {

namespace {
// Plain ASCII without a backslash, so without escapes either: what nearly every value is.
bool IsPlainAsciiWithoutBackslash(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80 || c == '\\')
            return false;
    return true;
}

bool IsPlainAscii(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80)
            return false;
    return true;
}

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong forms or surrogates.
bool IsWellFormedUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the sequence length. C0, C1 and bytes from F5 up can only start
        // overlong forms or values past U+10FFFF, so they get 0 and are refused.
        std::size_t len = c < 0x80                 ? 1
                          : c >= 0xC2 && c <= 0xDF ? 2
                          : c >= 0xE0 && c <= 0xEF ? 3
                          : c >= 0xF0 && c <= 0xF4 ? 4
                                                   : 0;
        if (len == 0 || i + len > text.size())
            return false;
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        // The second-byte limits refuse overlong three- and four-byte forms (after E0 and F0),
        // surrogates (after ED) and values above U+10FFFF (after F4).
        auto second = static_cast<unsigned char>(len > 1 ? text[i + 1] : 0);
        if ((c == 0xE0 && second < 0xA0) || (c == 0xED && second > 0x9F) || (c == 0xF0 && second < 0x90) ||
            (c == 0xF4 && second > 0x8F))
            return false;
        i += len;
    }
    return true;
}

// Of well-formed UTF-8: true when it has a character of three or four bytes (U+0800 and up).
bool HoldsWideUtf8(std::string_view text) {
    // In well-formed UTF-8, continuation bytes stay below C0 and two-byte leads below E0, so any
    // byte from E0 up starts a three- or four-byte character.
    for (unsigned char c : text)
        if (c >= 0xE0)
            return true;
    return false;
}

std::string Escape(char16_t c) {
    char buffer[16];
    // Four uppercase hex digits: U+00E9 gives "\U+00E9".
    std::snprintf(buffer, sizeof(buffer), "\\U+%04X", static_cast<unsigned>(c));
    return buffer;
}

// UTF-16 text to GBK, each character GBK lacks written as an escape. A character beyond the
// basic plane goes as the escapes of its two surrogates: escapes hold four digits.
std::string Utf16ToGbkEscaped(std::u16string_view text) {
    // When the whole text fits GBK, it is converted in one call without the character-by-character
    // walk.
    if (platform::text::IsRepresentableInGbk(text))
        return platform::text::Utf16ToGbk(text);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        std::u16string_view one = text.substr(i, 1);
        // ASCII code units are copied as bytes without a conversion call.
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (platform::text::IsRepresentableInGbk(one))
            out += platform::text::Utf16ToGbk(one);
        else
            out += Escape(c);
    }
    return out;
}

// Text of another single- or double-byte code page to UTF-8 through iconv; '?' for bad bytes.
std::string CodePageToUtf8(std::string_view raw, const std::string& iconvName) {
    iconv_t cd = iconv_open("UTF-8", iconvName.c_str());
    // If iconv has no such converter, the raw bytes are returned unchanged.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::string(raw);
    std::string out;
    std::string input(raw);
    char* in = input.data();
    std::size_t inLeft = input.size();
    char buffer[256];
    while (inLeft > 0) {
        char* o = buffer;
        std::size_t oLeft = sizeof(buffer);
        // iconv converts as much as fits in the 256-byte buffer. E2BIG only means the buffer is
        // full, so the loop drains it and calls again.
        std::size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buffer, static_cast<std::size_t>(o - buffer));
        // Any other error is an invalid or incomplete sequence: '?' is written and one input byte
        // is skipped, so the loop always advances.
        if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
            out += '?';
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return out;
}
}  // namespace

// Runs of defined GBK characters are copied untouched. Each byte that starts no defined character
// is read as a code page 1252 byte (the range from A0 up as the same code point) and written as
// GBK when GBK has it, else as an escape. Text without such bytes is returned unchanged.
std::string EscapeInvalidGbk(std::string_view text) {
    // Code page 1252 where it differs from Latin-1; its five unused bytes stand for themselves.
    static const char16_t k1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                       0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::string out;
    std::size_t done = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t len = platform::text::GbkDefinedCharLength(text, i);
        if (len != 0) {
            i += len;
            continue;
        }
        out.append(text.substr(done, i - done));
        auto byte = static_cast<unsigned char>(text[i]);
        std::u16string one(1, byte < 0xA0 ? k1252[byte - 0x80] : static_cast<char16_t>(byte));
        out += platform::text::IsRepresentableInGbk(one) ? platform::text::Utf16ToGbk(one) : Escape(one[0]);
        // done marks where the next uncopied run begins.
        done = ++i;
    }
    // done stays 0 only when no byte was replaced.
    if (done == 0)
        return std::string(text);
    out.append(text.substr(done));
    return out;
}

// The name is trimmed and upper-cased first. It is single-byte unless it is empty or contains one
// of the listed names, matched as substrings, so "ANSI_936" is caught by "936".
bool IsSingleByteCodePage(std::string_view codePage) {
    std::string page = platform::text::GbkToUpper(TrimDxfValue(codePage));
    if (page.empty())
        return false;
    for (const char* wide : {"932", "936", "949", "950", "1361", "GB2312", "BIG5", "JOHAB", "KSC5601"})
        if (page.find(wide) != std::string::npos)
            return false;
    return true;
}

// Comments (999) and ASCII values are skipped. Among the rest: None if there are none, All if
// every one is well-formed UTF-8, Mixed if some are not but a well-formed one holds a three- or
// four-byte character, None otherwise. So a two-byte UTF-8 value beside a Latin-1 one gives None.
DxfUtf8 FindUtf8Text(const std::vector<DxfGroup>& groups) {
    bool any = false, all = true, wide = false;
    for (const DxfGroup& group : groups) {
        if (group.code == 999 || IsPlainAscii(group.value()))
            continue;
        any = true;
        if (!IsWellFormedUtf8(group.value()))
            all = false;
        else if (!wide)
            wide = HoldsWideUtf8(group.value());
    }
    return !any ? DxfUtf8::None : all ? DxfUtf8::All : wide ? DxfUtf8::Mixed : DxfUtf8::None;
}

// Counts the same values as FindUtf8Text. firstOther points into groups and is valid only while
// that vector is unchanged.
DxfUtf8Census CountUtf8Text(const std::vector<DxfGroup>& groups) {
    DxfUtf8Census census;
    for (const DxfGroup& group : groups) {
        if (group.code == 999 || IsPlainAscii(group.value()))
            continue;
        if (IsWellFormedUtf8(group.value())) {
            ++census.utf8;
        } else {
            ++census.other;
            if (census.firstOther == nullptr)
                census.firstOther = &group;
        }
    }
    return census;
}

bool IsUtf8DxfVersion(std::string_view acadver) {
    // AC1021 (R2007) and later; the versions are AC1 followed by three digits.
    if (acadver.size() != 6 || acadver.substr(0, 2) != "AC")
        return false;
    // With the length fixed at six, a plain string comparison orders the digits: "AC1018" is
    // refused and "AC1032" accepted.
    return acadver >= "AC1021";
}

// utf8Values_ is set only for Mixed; it lets a single value that is well-formed UTF-8 decode as
// UTF-8 under a GBK or other code page. Example names: ISO8859_1 becomes ISO-8859-1 and ANSI_1251
// becomes CP1251, while a name with no digits falls back to GBK.
DxfTextDecoder::DxfTextDecoder(DxfUtf8 utf8, std::string_view codePage) : utf8Values_(utf8 == DxfUtf8::Mixed) {
    if (utf8 == DxfUtf8::All) {
        kind_ = Kind::Utf8;
        return;
    }
    std::string page = platform::text::GbkToUpper(codePage);
    if (page.empty() || page == "ANSI_936" || page == "DOS936" || page == "GB2312") {
        kind_ = Kind::Gbk;
        return;
    }
    if (page.rfind("ISO8859_", 0) == 0) {
        kind_ = Kind::Other;
        iconvName_ = "ISO-8859-" + page.substr(8);
        return;
    }
    // ANSI_1252, ANSI_1251 ... are Windows code pages; DOS850 and the like are DOS ones.
    std::string digits;
    for (char c : page)
        if (c >= '0' && c <= '9')
            digits += c;
    if (digits.empty()) {
        kind_ = Kind::Gbk;
        return;
    }
    kind_ = Kind::Other;
    iconvName_ = "CP" + digits;
}

std::string DxfTextDecoder::Decode(std::string_view raw) const {
    if (IsPlainAsciiWithoutBackslash(raw))
        return std::string(raw);
    bool plain = IsPlainAscii(raw);
    // Both cases of the escape marker count. Plain ASCII with a backslash but no marker is
    // returned as it is.
    bool escapes = raw.find("\\U+") != std::string_view::npos || raw.find("\\u+") != std::string_view::npos;
    if (plain && !escapes)
        return std::string(raw);
    std::string gbk;
    switch (kind_) {
        case Kind::Gbk:
            if (plain)
                gbk = std::string(raw);
            else if (utf8Values_ && IsWellFormedUtf8(raw))
                gbk = Utf16ToGbkEscaped(platform::text::Utf8ToUtf16(raw));
            else
                gbk = EscapeInvalidGbk(raw);
            break;
        case Kind::Utf8:
            gbk = plain ? std::string(raw) : Utf16ToGbkEscaped(platform::text::Utf8ToUtf16(raw));
            break;
        case Kind::Other:
            if (plain)
                gbk = std::string(raw);
            else if (utf8Values_ && IsWellFormedUtf8(raw))
                gbk = Utf16ToGbkEscaped(platform::text::Utf8ToUtf16(raw));
            else
                gbk = Utf16ToGbkEscaped(platform::text::Utf8ToUtf16(CodePageToUtf8(raw, iconvName_)));
            break;
    }
    // Escapes are decoded only when the raw text held them. Escapes produced above are for
    // characters GBK lacks, and DecodeUnicodeEscapes leaves those as they are.
    return escapes ? DecodeUnicodeEscapes(gbk) : gbk;
}

// Walks whole GBK characters. An escape of four hex digits naming a character from 0x20 up that is
// not a surrogate and that GBK has is replaced by that character, so "\U+0041" becomes "A". Any
// other escape, such as "\U+0007", is kept verbatim.
std::string DecodeUnicodeEscapes(std::string_view gbk) {
    std::string out;
    out.reserve(gbk.size());
    std::size_t i = 0;
    while (i < gbk.size()) {
        std::size_t len = platform::text::GbkCharLength(gbk, i);
        // A backslash may be the second byte of a double-byte character: only whole characters count.
        if (len == 1 && gbk[i] == '\\' && i + 6 < gbk.size() + 0 && (gbk[i + 1] == 'U' || gbk[i + 1] == 'u') &&
            gbk[i + 2] == '+') {
            int value = 0;
            bool ok = true;
            for (std::size_t k = 3; k < 7; ++k) {
                int d = HexDigit(gbk[i + k]);
                ok = ok && d >= 0;
                // A bad digit adds 0 but clears ok, so the whole escape is kept as written.
                value = value * 16 + (d < 0 ? 0 : d);
            }
            char16_t c = static_cast<char16_t>(value);
            std::u16string_view one(&c, 1);
            if (ok && value >= 0x20 && !(value >= 0xD800 && value <= 0xDFFF) &&
                platform::text::IsRepresentableInGbk(one)) {
                out += platform::text::Utf16ToGbk(one);
                i += 7;
                continue;
            }
        }
        // A byte that starts no character (length 0) is copied on its own, so the walk always
        // advances.
        out.append(gbk.substr(i, len == 0 ? 1 : len));
        i += len == 0 ? 1 : len;
    }
    return out;
}

}  // namespace platform::cad

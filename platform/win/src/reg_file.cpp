/*
 * Converts between a registry key tree and the text of a .reg file, in both directions. FormatHive
 * writes the header and then calls FormatKey, which recurses through the tree. Each value is
 * written as a quoted string, a dword or a hex list, whichever gives back the same bytes when
 * read. ParseRegText first decodes the raw bytes to UTF-8 with DecodeText, then reads the text
 * line by line and joins continued hex lines. It requires the header before anything else, then
 * passes key lines to ParseKey and value lines to ParseValue, which reads one line through a
 * LineParser cursor. Keys are collected in file order, and a value named twice in one key is
 * replaced in place through a case-folded name index.
 */
#include "reg_file.h"

#include <cstdio>
#include <unordered_map>

#include "fold_case.h"
#include "platform/text/encoding.h"
#include "platform/win/registry.h"
#include "utf16_bytes.h"

namespace platform::win {
namespace {

// The first line that is not blank and not a ';' comment must equal this exactly once trailing
// blanks are removed, and FormatHive writes it first.
constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";

// Puts a backslash before every backslash and every quote, so a"b\c becomes a\"b\\c. These are the
// only two escapes QuotedText accepts, so the output reads back unchanged.
std::string Escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out;
}

// A string value can be written as "text" only when reading that text back gives the same bytes:
// one terminating zero at the end, no other zero, no line breaks or other control characters,
// nothing that does not survive UTF-8.
bool IsPlainString(const std::vector<BYTE>& data, std::string* utf8) {
    // Anything shorter than one UTF-16 unit, or of odd length, cannot be units plus a zero
    // terminator.
    if (data.size() < 2 || data.size() % 2 != 0)
        return false;
    std::u16string text = Utf16FromBytes(data);
    // Only the last unit may be zero. A zero anywhere else is below 0x20 and is refused by the
    // loop below.
    if (text.back() != 0)
        return false;
    text.pop_back();
    for (char16_t c : text) {
        if (c < 0x20)
            return false;
    }
    *utf8 = text::Utf16ToUtf8(text);
    // Converts back and compares, so any unit sequence that the UTF-8 conversion alters makes the
    // caller write the value as hex instead.
    return text::Utf8ToUtf16(*utf8) == text;
}

// Puts a comma before every byte but the first, so {0x01, 0xab} gives "01,ab" and empty data gives
// "". The 4-byte buffer holds a comma, two digits and the terminator.
std::string HexBytes(const std::vector<BYTE>& data) {
    std::string out;
    char byte[4];
    for (std::size_t i = 0; i < data.size(); ++i) {
        std::snprintf(byte, sizeof byte, i ? ",%02x" : "%02x", data[i]);
        out += byte;
    }
    return out;
}

// Builds one line, name=data plus a newline. An empty name is the default value and is written as
// @.
std::string FormatValue(const RegValue& value) {
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) about "\"" + a temporary.
    std::string line;
    if (value.name.empty()) {
        line += '@';
    } else {
        line += '"';
        line += Escape(text::Utf16ToUtf8(value.name));
        line += '"';
    }
    line += '=';
    std::string plain;
    char prefix[32];
    // A REG_SZ value that IsPlainString refuses falls through to the last branch and is written as
    // hex(1).
    if (value.type == REG_SZ && IsPlainString(value.data, &plain)) {
        line += '"';
        line += Escape(plain);
        line += '"';
    } else if (value.type == REG_DWORD && value.data.size() == 4) {
        const DWORD number =
            value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) | (static_cast<DWORD>(value.data[3]) << 24);
        std::snprintf(prefix, sizeof prefix, "dword:%08x", number);
        line += prefix;
    } else {
        // Only REG_BINARY uses the short "hex:" form, which ParseValue reads back as REG_BINARY.
        // Every other type writes its number in hex, so type 2 becomes "hex(2):".
        if (value.type == REG_BINARY)
            std::snprintf(prefix, sizeof prefix, "hex:");
        else
            std::snprintf(prefix, sizeof prefix, "hex(%x):", value.type);
        line += prefix + HexBytes(value.data);
    }
    return line + "\n";
}

// writeEmpty is false only for the hive root, so an empty root writes no bracket line. Every
// nested key gets one even without values, which keeps empty keys in the text.
void FormatKey(const std::string& path, const RegKey& key, bool writeEmpty, std::string& out) {
    if (writeEmpty || !key.values().empty()) {
        out += "[" + path + "]\n";
        for (const auto& value : key.values())
            out += FormatValue(value);
        out += "\n";
    }
    // Subkeys come out in the order of the map keyed by folded name. The path uses the stored
    // spelling of each name, not its folded form.
    for (const auto& [folded, sub] : key.subkeys())
        FormatKey(path + "\\" + text::Utf16ToUtf8(sub->name()), *sub, true, out);
}

// --- parsing -----------------------------------------------------------------------------------

class LineParser {
public:
    // A cursor over one line whose position only moves forward. Fail stores the message and
    // returns false, so callers can return its result directly.
    LineParser(std::string_view line, std::string* error) : line_(line), error_(error) {}

    // Skips spaces and tabs as a side effect, so it also serves as a plain skip whose result is
    // ignored.
    bool AtEnd() {
        while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == '\t'))
            ++pos_;
        return pos_ == line_.size();
    }
    // Exact, case-sensitive match at the cursor, without skipping blanks first. substr clamps at
    // the end, so a short remainder simply does not match.
    bool Take(std::string_view token) {
        if (line_.substr(pos_, token.size()) != token)
            return false;
        pos_ += token.size();
        return true;
    }
    bool Fail(const std::string& message) {
        *error_ = message;
        return false;
    }

    // A quoted text with the escapes \\ and \"; pos_ is on the opening quote.
    bool QuotedText(std::string& out) {
        // Steps over the opening quote. Text is appended to out without clearing it, and the
        // cursor ends just past the closing quote, so "a\"b" yields a"b.
        ++pos_;
        while (pos_ < line_.size()) {
            const char c = line_[pos_++];
            if (c == '"')
                return true;
            if (c == '\\') {
                if (pos_ >= line_.size() || (line_[pos_] != '\\' && line_[pos_] != '"')) {
                    return Fail("unknown escape in a quoted text (only \\\\ and \\\" are allowed)");
                }
                out += line_[pos_++];
            } else {
                out += c;
            }
        }
        return Fail("quoted text without its closing quote");
    }

    bool HexNumber(DWORD& out, std::size_t maxDigits) {
        std::size_t digits = 0;
        out = 0;
        // Allows one digit more than maxDigits so that an overlong number is caught rather than
        // cut short. With maxDigits 2, "abc" consumes three digits and fails. A ninth digit can
        // wrap out, but that result is refused anyway.
        while (pos_ < line_.size() && digits < maxDigits + 1) {
            const char c = line_[pos_];
            int v;
            if (c >= '0' && c <= '9')
                v = c - '0';
            else if (c >= 'a' && c <= 'f')
                v = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                v = c - 'A' + 10;
            else
                break;
            out = out * 16 + static_cast<DWORD>(v);
            ++pos_;
            ++digits;
        }
        return digits > 0 && digits <= maxDigits;
    }

    bool HexList(std::vector<BYTE>& out) {
        // Nothing after "hex:" gives empty data.
        if (AtEnd())
            return true;
        for (;;) {
            DWORD byte;
            // Blanks are allowed before each byte and around commas. A trailing comma leaves no
            // digits for HexNumber and fails as a bad byte.
            AtEnd();
            if (!HexNumber(byte, 2))
                return Fail("bad byte in a hex list");
            out.push_back(static_cast<BYTE>(byte));
            if (AtEnd())
                return true;
            if (!Take(","))
                return Fail("bytes of a hex list must be separated by commas");
        }
    }

    // Returns '\0' at the end of the line, which matches none of the characters the callers test
    // for.
    char Peek() const { return pos_ < line_.size() ? line_[pos_] : '\0'; }

private:
    std::string_view line_;
    std::string* error_;
    std::size_t pos_ = 0;
};

// The caller has already checked that the line starts with '@' or '"'. A bare @ is the default
// value with an empty name, while "@" in quotes is a value literally named @.
bool ParseValue(std::string_view line, RegValue& value, std::string* error) {
    LineParser parser(line, error);
    std::string name;
    if (parser.Peek() == '@') {
        parser.Take("@");
    } else if (!parser.QuotedText(name)) {
        return false;
    }
    value.name = text::Utf8ToUtf16(name);
    if (!parser.Take("="))
        return parser.Fail("'=' expected after the value name");
    if (parser.Peek() == '"') {
        std::string data;
        if (!parser.QuotedText(data))
            return false;
        value.type = REG_SZ;
        // The text becomes UTF-16 bytes plus a two-byte zero terminator, the exact shape
        // IsPlainString accepts, so formatting and parsing round-trip.
        value.data = Utf16Bytes(text::Utf8ToUtf16(data));
        value.data.push_back(0);
        value.data.push_back(0);
    } else if (parser.Take("dword:")) {
        DWORD number;
        if (!parser.HexNumber(number, 8))
            return parser.Fail("dword: needs 1 to 8 hex digits");
        value.type = REG_DWORD;
        // Little-endian, the inverse of FormatValue.
        value.data = {static_cast<BYTE>(number), static_cast<BYTE>(number >> 8), static_cast<BYTE>(number >> 16),
                      static_cast<BYTE>(number >> 24)};
    } else if (parser.Take("hex:")) {
        value.type = REG_BINARY;
        if (!parser.HexList(value.data))
            return false;
    } else if (parser.Take("hex(")) {
        // The type number goes straight into value.type, so hex(7): gives type 7 and hex(1): a
        // REG_SZ stored as raw bytes.
        if (!parser.HexNumber(value.type, 8) || !parser.Take("):"))
            return parser.Fail("hex(type): expected");
        if (!parser.HexList(value.data))
            return false;
    } else if (parser.Peek() == '-') {
        return parser.Fail("deleting values is not supported");
    } else {
        return parser.Fail("unknown value data");
    }
    // Trailing blanks are allowed, but anything else after the data is refused.
    if (!parser.AtEnd())
        return parser.Fail("unexpected text after the value");
    return true;
}

// inner is the text between the brackets. The hive is the part before the first backslash, and
// with no backslash the key is the hive root with an empty path.
bool ParseKey(std::string_view inner, RegTextKey& key, std::string* error) {
    if (!inner.empty() && inner.front() == '-') {
        *error = "deleting keys is not supported";
        return false;
    }
    const auto slash = inner.find('\\');
    const auto hive = HiveFromName(inner.substr(0, slash));
    if (!hive) {
        *error = "unknown hive \"" + std::string(inner.substr(0, slash)) + "\"";
        return false;
    }
    key.hive = *hive;
    if (slash == std::string_view::npos)
        return true;
    const std::u16string rest = text::Utf8ToUtf16(inner.substr(slash + 1));
    // SplitKeyPath accepts an empty path as the root and drops one trailing backslash, so both
    // "HKCU\" and "HKCU\Software\" have to be refused here.
    if (rest.empty() || SplitKeyPath(rest, key.path) != ERROR_SUCCESS || rest.back() == u'\\') {
        *error = "bad key path";
        return false;
    }
    // The same depth limit that CreateKey enforces.
    if (key.path.size() > kMaxKeyDepth) {
        *error = "key nested deeper than " + std::to_string(kMaxKeyDepth) + " levels";
        return false;
    }
    return true;
}

bool HasLoneSurrogate(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // A high surrogate followed by a low one is a pair, and both are skipped. Any other unit
        // in D800–DFFF is lone, so DE00 alone or D83D as the last unit returns true.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            return true;
        }
    }
    return false;
}

// The text as UTF-8 without a byte-order mark; UTF-16 files (as regedit writes them) are converted.
bool DecodeText(std::string_view text, std::string& out, std::string* error) {
    // The bytes FF FE mark UTF-16 text. Since the mark itself is two bytes, the parity of the
    // whole text is the parity of the content.
    if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xFF &&
        static_cast<unsigned char>(text[1]) == 0xFE) {
        // Refused like bad UTF-8: converting would drop the odd byte or store U+FFFD in place of
        // the lone surrogate, and the import would write something other than the file says.
        if (text.size() % 2 != 0) {
            *error = "the text is not valid UTF-16 (it ends in half a character)";
            return false;
        }
        // Skips the two mark bytes.
        std::vector<BYTE> bytes(text.begin() + 2, text.end());
        const std::u16string wide = Utf16FromBytes(bytes);
        if (HasLoneSurrogate(wide)) {
            *error = "the text is not valid UTF-16 (a surrogate without its pair)";
            return false;
        }
        out = text::Utf16ToUtf8(wide);
        return true;
    }
    // A UTF-8 byte-order mark is dropped, so the header comparison sees the bare text.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    out.assign(text);
    // Validity is checked by a round trip through UTF-16: any byte sequence that the conversion
    // changes is refused.
    if (text::Utf16ToUtf8(text::Utf8ToUtf16(out)) != out) {
        *error = "the text is not valid UTF-8";
        return false;
    }
    return true;
}

}  // namespace

// Writes the header, a blank line, then the keys, with paths starting at the hive's name.
std::string FormatHive(Hive hive, const RegKey& root) {
    std::string out(kHeader);
    out += "\n\n";
    FormatKey(HiveName(hive), root, false, out);
    return out;
}

// error may be null. keys is cleared only after decoding succeeds, and a later failure leaves it
// holding the keys parsed so far.
bool ParseRegText(std::string_view raw, std::vector<RegTextKey>& keys, std::string* error) {
    std::string message;
    std::string text;
    if (!DecodeText(raw, text, &message)) {
        if (error)
            *error = message;
        return false;
    }
    keys.clear();
    bool headerSeen = false;
    // The folded names of the last key's values and their places, for keys with many values.
    std::unordered_map<std::u16string, std::size_t> valueIndex;
    // Counts physical lines, continuations included. Errors report first, the line where a joined
    // line began.
    std::size_t lineNumber = 0;
    std::size_t pos = 0;
    auto fail = [&](std::size_t line, const std::string& what) {
        if (error)
            *error = "line " + std::to_string(line) + ": " + what;
        return false;
    };
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        // After the last line pos can pass text.size(), which ends the loop.
        pos = end + 1;
        const std::size_t first = ++lineNumber;
        // Removes the '\r' of CRLF endings and trailing blanks, so "abc \r" becomes "abc".
        auto trimRight = [](std::string& s) {
            while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t'))
                s.pop_back();
        };
        trimRight(line);
        // Long hex values may continue on following lines after a trailing backslash.
        while (!line.empty() && line.back() == '\\' && line.find("=hex") != std::string::npos && pos < text.size()) {
            line.pop_back();
            end = text.find('\n', pos);
            if (end == std::string::npos)
                end = text.size();
            std::string next = text.substr(pos, end - pos);
            pos = end + 1;
            ++lineNumber;
            trimRight(next);
            line += next.substr(next.find_first_not_of(" \t") == std::string::npos ? next.size()
                                                                                   : next.find_first_not_of(" \t"));
        }
        // Blank lines and ';' comments are skipped everywhere, including before the header.
        if (line.empty() || line.front() == ';')
            continue;
        if (!headerSeen) {
            if (line != kHeader)
                return fail(first, "not a registry file (\"" + std::string(kHeader) + "\" expected)");
            headerSeen = true;
            continue;
        }
        if (line.front() == '[') {
            // Checked after trimming, so blanks after ']' are allowed.
            if (line.back() != ']')
                return fail(first, "key line without its closing ']'");
            RegTextKey key{};
            if (!ParseKey(std::string_view(line).substr(1, line.size() - 2), key, &message))
                return fail(first, message);
            keys.push_back(std::move(key));
            // Duplicates are merged only within one bracketed key. The same path appearing twice
            // produces two separate entries.
            valueIndex.clear();
        } else if (line.front() == '"' || line.front() == '@') {
            if (keys.empty())
                return fail(first, "value before the first key");
            RegValue value;
            if (!ParseValue(line, value, &message))
                return fail(first, message);
            // A name given twice in one key: the later line wins in the place of the first.
            auto& values = keys.back().values;
            // Names are compared case-folded, so "Name" then "NAME" keeps the first position, but
            // the whole value, including the NAME spelling, comes from the later line.
            const auto [at, added] = valueIndex.try_emplace(FoldCase(std::u16string_view(value.name)), values.size());
            if (added)
                values.push_back(std::move(value));
            else
                values[at->second] = std::move(value);
        } else {
            return fail(first, "neither a key nor a value");
        }
    }
    // A text of only blanks and comments fails here, reporting the last line number, or 0 for
    // empty text.
    if (!headerSeen)
        return fail(lineNumber, "not a registry file (empty)");
    return true;
}

}  // namespace platform::win

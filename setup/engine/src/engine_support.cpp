/*
 * Implements the engine's shared helpers: ASCII-only case folding and comparison, C-style decimal
 * reading with clamping, a registry key wrapper, a folder listing that hides "." and "..",
 * attribute tests and small path helpers. RegKey holds at most one open key; Open and Create close
 * any earlier one first, and every setter or reader on an empty wrapper does nothing or returns
 * empty. FindHandle keeps the entry FindFirstFileW returns and hands it out on the first Next,
 * before asking FindNextFileW for more.
 */
#include "engine_support.h"

#include <climits>
#include <cstring>
#include <vector>

namespace Setup::detail {

// Folding never changes a character's count, so texts of different lengths can be refused before
// any comparison.
bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldChar(a[i]) != FoldChar(b[i]))
            return false;
    return true;
}

std::u16string ToLower(std::u16string_view text) {
    std::u16string out(text);
    for (auto& c : out)
        c = FoldChar(c);
    return out;
}

// Clamps the wide reading: "  -12abc" gives -12, and "99999999999" gives INT_MAX.
int ParseDecimal(std::u16string_view text) {
    const long long value = ParseDecimalUnclamped(text);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

long long ParseDecimalUnclamped(std::u16string_view text) {
    std::size_t i = 0;
    // Blanks are the space and tab through carriage return (tab, line feed, vertical tab, form
    // feed, carriage return), as the C runtime skips them.
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        // Stopping just past INT_MAX + 1 keeps the long long from overflowing on any run of
        // digits. It still lets "-2147483648" read as exactly INT_MIN, since 2147483648 equals
        // INT_MAX + 1 and is not yet past it.
        if (value > static_cast<long long>(INT_MAX) + 1)
            break;
    }
    return negative ? -value : value;
}

// INT_MAX plus 5 comes to INT_MAX, not a negative wrap.
int AddCount(int total, int count) {
    const long long sum = static_cast<long long>(total) + count;
    if (sum > INT_MAX)
        return INT_MAX;
    if (sum < INT_MIN)
        return INT_MIN;
    return static_cast<int>(sum);
}

// Digits and '-' are ASCII, so widening each byte gives the same text.
std::u16string Decimal(long long value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// The old key is closed before the attempt, so a failed open leaves the wrapper empty rather than
// holding the old key.
bool RegKey::Open(HKEY parent, std::u16string_view path, REGSAM access) {
    Close();
    const std::u16string name(path);
    HKEY key = nullptr;
    if (RegOpenKeyExW(parent, name.c_str(), 0, access, &key) != ERROR_SUCCESS)
        return false;
    key_ = key;
    return true;
}

bool RegKey::Create(HKEY parent, std::u16string_view path, REGSAM access) {
    Close();
    const std::u16string name(path);
    HKEY key = nullptr;
    DWORD disposition = 0;
    // Opens the key when it exists, else makes it; either way the wrapper then holds it.
    if (RegCreateKeyExW(parent, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key,
                        &disposition) != ERROR_SUCCESS)
        return false;
    key_ = key;
    return true;
}

void RegKey::Close() {
    if (key_)
        RegCloseKey(key_);
    key_ = nullptr;
}

void RegKey::SetString(std::u16string_view name, std::u16string_view value, DWORD type) {
    if (!key_)
        return;
    const std::u16string n(name);
    const std::u16string v(value);
    // The byte count includes the terminator: "ab" is written as 6 bytes.
    RegSetValueExW(key_, n.c_str(), 0, type, reinterpret_cast<const BYTE*>(v.c_str()),
                   static_cast<DWORD>((v.size() + 1) * sizeof(char16_t)));
}

void RegKey::SetDword(std::u16string_view name, DWORD value) {
    if (!key_)
        return;
    const std::u16string n(name);
    RegSetValueExW(key_, n.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

std::u16string RegKey::QueryString(std::u16string_view name, DWORD bufferBytes) const {
    if (!key_)
        return {};
    const std::u16string n(name);
    // One character more than the bytes allow, zero-filled, so a value that fills all bufferBytes
    // without its own terminator still ends in one. With kRecordValueBytes that is 1025
    // characters. A larger value makes the query fail and reads as empty.
    std::vector<char16_t> buffer(bufferBytes / sizeof(char16_t) + 1, u'\0');
    DWORD type = 0;
    DWORD size = bufferBytes;
    if (RegQueryValueExW(key_, n.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
        ERROR_SUCCESS)
        return {};
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return {};
    // size is in bytes and is updated by the query, so halving it gives the characters actually
    // read.
    std::u16string value(buffer.data(), size / sizeof(char16_t));
    // Up to the first terminator: stored texts may or may not carry theirs.
    const std::size_t end = value.find(u'\0');
    if (end != std::u16string::npos)
        value.resize(end);
    return value;
}

std::u16string RegKey::SubkeyName(DWORD index) const {
    if (!key_)
        return {};
    // Room for a 255-character key name plus its terminator; the length that comes back excludes
    // the terminator.
    char16_t name[256] = {};
    DWORD length = 256;
    if (RegEnumKeyExW(key_, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return {};
    return std::u16string(name, length);
}

bool RegKey::QueryWhole(std::u16string_view name, DWORD* type, std::vector<BYTE>* data) const {
    if (!key_)
        return false;
    const std::u16string n(name);
    // The first call asks for the size, the second reads. Four rounds bound the retries when the
    // value keeps changing.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD size = 0;
        if (RegQueryValueExW(key_, n.c_str(), nullptr, type, nullptr, &size) != ERROR_SUCCESS)
            return false;
        data->assign(size, 0);
        const LONG result = RegQueryValueExW(key_, n.c_str(), nullptr, type, data->data(), &size);
        if (result == ERROR_SUCCESS) {
            data->resize(size);
            return true;
        }
        // The value grew between the two calls: ask again.
        if (result != ERROR_MORE_DATA)
            return false;
    }
    return false;
}

bool RegKey::QueryText(std::u16string_view name, std::u16string* text, DWORD* type) const {
    DWORD valueType = REG_NONE;
    std::vector<BYTE> data;
    if (!QueryWhole(name, &valueType, &data) || (valueType != REG_SZ && valueType != REG_EXPAND_SZ))
        return false;
    // An odd trailing byte is dropped by the division.
    std::u16string value(data.size() / sizeof(char16_t), u'\0');
    std::memcpy(value.data(), data.data(), value.size() * sizeof(char16_t));
    const std::size_t end = value.find(u'\0');
    if (end != std::u16string::npos)
        value.resize(end);
    *text = std::move(value);
    if (type)
        *type = valueType;
    return true;
}

int RegKey::SubkeyCount() const {
    DWORD subkeys = 0;
    // 0 both when the key has no sub-keys and when it cannot be asked.
    if (!key_ || RegQueryInfoKeyW(key_, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return 0;
    return static_cast<int>(subkeys);
}

}  // namespace Setup::detail

#include "platform/win/files.h"
#include "platform/win/folders.h"

namespace Setup::detail {

// FindFirstFileW already returns the first entry, so it is kept for the first Next.
FindHandle::FindHandle(std::u16string_view pattern) {
    const std::u16string text(pattern);
    WIN32_FIND_DATAW data{};
    handle_ = FindFirstFileW(text.c_str(), &data);
    if (handle_ != INVALID_HANDLE_VALUE) {
        firstName_ = data.cFileName;
        firstAttributes_ = data.dwFileAttributes;
    }
}

FindHandle::~FindHandle() {
    if (handle_ != INVALID_HANDLE_VALUE)
        FindClose(handle_);
}

bool FindHandle::Next(std::u16string* name, DWORD* attributes) {
    if (handle_ == INVALID_HANDLE_VALUE)
        return false;
    // Loops past "." and "..", which a listing may return at any point.
    for (;;) {
        if (first_) {
            first_ = false;
            *name = firstName_;
            *attributes = firstAttributes_;
        } else {
            WIN32_FIND_DATAW data{};
            if (!FindNextFileW(handle_, &data))
                return false;
            *name = data.cFileName;
            *attributes = data.dwFileAttributes;
        }
        if (*name != u"." && *name != u"..")
            return true;
    }
}

bool IsFolderAttributes(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFileAttributes(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsLinkAttributes(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

namespace {

// An empty path is never passed to the system; it reads as nothing there.
DWORD AttributesOf(std::u16string_view path) {
    const std::u16string text(path);
    return text.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(text.c_str());
}

}  // namespace

bool IsFolder(std::u16string_view path) { return IsFolderAttributes(AttributesOf(path)); }
bool IsFile(std::u16string_view path) { return IsFileAttributes(AttributesOf(path)); }

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
    return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

// Splits on both separators: "a\..\b" yields the part ".." and is true, while "a..b" is a single
// part and is false. For the last part, end is npos and substr takes the rest.
bool HasDotPart(std::u16string_view path) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find_first_of(u"\\/", start);
        const std::u16string_view part = path.substr(start, end == std::u16string_view::npos ? end : end - start);
        if (part == u"." || part == u"..")
            return true;
        if (end == std::u16string_view::npos)
            return false;
        start = end + 1;
    }
}

// "R18.0" gives the text "18", so 18. "R9" gives "9", so 9. A key shorter than two characters
// gives 0.
int MajorRelease(std::u16string_view cadVersion) {
    return cadVersion.size() < 2 ? 0 : ParseDecimal(cadVersion.substr(1, 2));
}

}  // namespace Setup::detail

#include "platform/win/folders.h"

namespace Setup::detail {

// A length of MAX_PATH means the name was cut short, so an empty path is returned instead of a
// wrong one.
std::u16string RunningProgramPath() {
    char16_t buffer[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    return std::u16string(buffer, length < MAX_PATH ? length : 0);
}

// "C:\a\b.exe" gives "C:\a", and "C:\" gives "C:".
std::u16string FolderOf(std::u16string_view path) {
    const std::size_t cut = path.rfind(u'\\');
    return std::u16string(cut == std::u16string_view::npos ? path : path.substr(0, cut));
}

}  // namespace Setup::detail

// The framework's narrow string class.
#include "platform/ui/afx_string.h"

#include <cstring>

#include "platform/text/encoding.h"
#include "platform/text/gbk.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

CString::CString(const char16_t* wide) : s_(platform::text::Utf16ToGbk(wide ? wide : u"")) {}

int CString::Compare(const char* other) const { return s_.compare(other ? other : ""); }

int CString::CompareNoCase(const char* other) const { return platform::text::GbkCompareNoCase(s_, other ? other : ""); }

// Only single-byte characters can match, and `start` is a byte offset. Example: in a three-byte
// string holding one double-byte character and then 'x', `i` steps 0, then 2, so `Find('x', 0)`
// returns 2. A `start` past the end returns -1 before the walk.
int CString::Find(char ch, int start) const {
    if (start < 0 || start > GetLength()) {
        return -1;
    }
    // Walk from the start so that a trail byte is never taken for the character.
    for (std::size_t i = 0; i < s_.size(); i += platform::text::GbkCharLength(s_, i)) {
        if (static_cast<int>(i) >= start && s_[i] == ch && platform::text::GbkCharLength(s_, i) == 1) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Matches are tried only at character boundaries at or after `start`. An empty `sub` matches at
// the first such boundary, which can be the end of the string.
int CString::Find(const char* sub, int start) const {
    if (!sub || start < 0 || start > GetLength()) {
        return -1;
    }
    std::size_t n = std::strlen(sub);
    // The step is at least one byte, so the loop still moves forward if the length helper returns
    // zero.
    for (std::size_t i = 0; i + n <= s_.size(); i += std::max<std::size_t>(platform::text::GbkCharLength(s_, i), 1)) {
        if (static_cast<int>(i) >= start && s_.compare(i, n, sub) == 0) {
            return static_cast<int>(i);
        }
        // With an empty `sub` the loop may reach `i == size`; stopping here keeps `i` from
        // stepping past the end.
        if (i >= s_.size()) {
            break;
        }
    }
    return -1;
}

// The scan runs forward and keeps the last single-byte match. A backward scan could not tell a
// lead byte from a trail byte.
int CString::ReverseFind(char ch) const {
    int found = -1;
    for (std::size_t i = 0; i < s_.size(); i += platform::text::GbkCharLength(s_, i)) {
        if (s_[i] == ch && platform::text::GbkCharLength(s_, i) == 1) {
            found = static_cast<int>(i);
        }
    }
    return found;
}

// Counts are in bytes and are clamped to [0, length], so a negative count gives an empty string.
CString CString::Left(int count) const {
    return CString(s_.substr(0, static_cast<std::size_t>(std::clamp(count, 0, GetLength()))));
}

CString CString::Right(int count) const {
    int n = std::clamp(count, 0, GetLength());
    return CString(s_.substr(s_.size() - static_cast<std::size_t>(n)));
}

// `first` is clamped into the string, and a negative count means "to the end". Example:
// "abcdef".Mid(2, 10) gives first 2, rest 4, n 4, which is "cdef".
CString CString::Mid(int first, int count) const {
    first = std::clamp(first, 0, GetLength());
    int rest = GetLength() - first;
    int n = count < 0 ? rest : std::min(count, rest);
    return CString(s_.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(n)));
}

CString& CString::MakeUpper() {
    s_ = platform::text::GbkToUpper(s_);
    return *this;
}

CString& CString::MakeLower() {
    s_ = platform::text::GbkToLower(s_);
    return *this;
}

CString& CString::Trim() { return TrimRight().TrimLeft(); }

// Blanks are single bytes and the first byte is always a character start, so leading bytes can be
// erased without a boundary check.
CString& CString::TrimLeft() {
    std::size_t i = 0;
    while (i < s_.size() && IsBlank(s_[i])) {
        ++i;
    }
    s_.erase(0, i);
    return *this;
}

CString& CString::TrimRight() {
    // Blanks are single-byte characters and never trail bytes, so the end can be cut directly.
    while (!s_.empty() && IsBlank(s_.back())) {
        s_.pop_back();
    }
    return *this;
}

// The scan starts from the first byte, which always begins a character.
CString& CString::TrimLeft(char ch) {
    std::size_t i = 0;
    while (i < s_.size() && s_[i] == ch) {
        ++i;
    }
    s_.erase(0, i);
    return *this;
}

CString& CString::TrimRight(char ch) {
    // The boundary check stops a trail byte that equals `ch` from being cut off a double-byte
    // character.
    while (!s_.empty() && s_.back() == ch && platform::text::IsGbkCharBoundary(s_, s_.size() - 1)) {
        s_.pop_back();
    }
    return *this;
}

// A null or empty `from` returns 0 and leaves the string as it is; otherwise the loop would never
// advance. Matches are found left to right at character boundaries and never overlap. Example:
// "aaa" with "aa" replaced by "b" becomes "ba", and the count is 1.
int CString::Replace(const char* from, const char* to) {
    if (!from || !*from) {
        return 0;
    }
    std::string replacement = to ? to : "";
    std::size_t n = std::strlen(from);
    std::string out;
    int count = 0;
    for (std::size_t i = 0; i < s_.size();) {
        if (s_.compare(i, n, from) == 0) {
            out += replacement;
            i += n;
            ++count;
        } else {
            std::size_t len = platform::text::GbkCharLength(s_, i);
            out += s_.substr(i, len);
            i += len;
        }
    }
    s_ = out;
    return count;
}

// The change is made in place. Only single-byte characters are replaced, so a trail byte equal to
// `from` stays as it is.
int CString::Replace(char from, char to) {
    int count = 0;
    for (std::size_t i = 0; i < s_.size(); i += platform::text::GbkCharLength(s_, i)) {
        if (s_[i] == from && platform::text::GbkCharLength(s_, i) == 1) {
            s_[i] = to;
            ++count;
        }
    }
    return count;
}

// The string is rebuilt one whole character at a time. Only single-byte characters equal to `ch`
// are dropped.
int CString::Remove(char ch) {
    std::string out;
    int count = 0;
    for (std::size_t i = 0; i < s_.size();) {
        std::size_t len = platform::text::GbkCharLength(s_, i);
        if (len == 1 && s_[i] == ch) {
            ++count;
        } else {
            out += s_.substr(i, len);
        }
        i += len;
    }
    s_ = out;
    return count;
}

// The index is clamped into [0, length] and a null `text` inserts nothing. The result is the new
// byte length.
int CString::Insert(int index, const char* text) {
    index = std::clamp(index, 0, GetLength());
    s_.insert(static_cast<std::size_t>(index), text ? text : "");
    return GetLength();
}

// An index out of range or a count that is not positive changes nothing. A count past the end is
// cut to the rest of the string by `erase`.
int CString::Delete(int index, int count) {
    if (index >= 0 && index < GetLength() && count > 0) {
        s_.erase(static_cast<std::size_t>(index), static_cast<std::size_t>(count));
    }
    return GetLength();
}

// The buffer only grows to `minLength`; it never shrinks here. The pointer stays valid until `s_`
// is next changed.
char* CString::GetBuffer(int minLength) {
    if (minLength > GetLength()) {
        s_.resize(static_cast<std::size_t>(minLength));
    }
    return s_.data();
}

char* CString::GetBufferSetLength(int length) {
    s_.resize(static_cast<std::size_t>(std::max(length, 0)));
    return s_.data();
}

// A negative length cuts the string at its first NUL, as written through the buffer. Any other
// length can only shorten the string, never lengthen it.
void CString::ReleaseBuffer(int length) {
    if (length < 0) {
        s_.resize(std::strlen(s_.c_str()));
    } else {
        s_.resize(std::min(static_cast<std::size_t>(length), s_.size()));
    }
}

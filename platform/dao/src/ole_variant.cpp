/*
 * Builds COleVariant values of each kind the data-access layer hands out, keeping the bytes of a
 * text or a byte array in the object's own text_ string and pointing bstrVal or parray into it.
 * Texts are stored in the counted layout that SysStringByteLen reads, while byte arrays are stored
 * bare and described by the SAFEARRAY member array_. Each constructor, copy and factory that sets
 * text_ ends with Repoint, because those pointers must refer to this object's buffer and not to
 * another variant's or to a freed one.
 */
#include "platform/dao/ole_variant.h"

#include <cstdint>
#include <cstring>

namespace {

// A counted string as the engine hands texts out (the layout SysStringByteLen reads): four bytes of
// length, the bytes, a zero character.
std::string CountedString(std::string_view bytes) {
    // The prefix counts bytes, not characters, and is copied in the machine's byte order, so
    // SysStringByteLen on the pointer four bytes in gives bytes.size(); "abc" becomes 4 + 3 + 2 =
    // 9 bytes.
    const auto length = static_cast<std::uint32_t>(bytes.size());
    std::string counted(sizeof length, '\0');
    std::memcpy(counted.data(), &length, sizeof length);
    counted.append(bytes);
    // Two zero bytes end the text, the width of one 16-bit zero character.
    counted.append(2, '\0');
    return counted;
}

}  // namespace

COleVariant::COleVariant(SHORT value, VARTYPE type) {
    Clear();
    // Any type other than VT_BOOL gives VT_I2, and the value is stored through iVal in both cases.
    vt = type == VT_BOOL ? VT_BOOL : VT_I2;
    iVal = value;
}

COleVariant::COleVariant(LONG value, VARTYPE type) {
    Clear();
    // Only VT_I2 narrows the value to SHORT; any other type keeps the full LONG as VT_I4.
    vt = type == VT_I2 ? VT_I2 : VT_I4;
    if (vt == VT_I2)
        iVal = static_cast<SHORT>(value);
    else
        lVal = value;
}

COleVariant::COleVariant(float value) {
    Clear();
    vt = VT_R4;
    fltVal = value;
}

COleVariant::COleVariant(double value) {
    Clear();
    vt = VT_R8;
    dblVal = value;
}

COleVariant::COleVariant(const char* text) {
    Clear();
    vt = VT_BSTR;
    // A null pointer becomes an empty text, still VT_BSTR, not VT_EMPTY.
    text_ = CountedString(text ? text : "");
    Repoint();
}

COleVariant::COleVariant(const COleVariant& other) : vt(other.vt), cyVal(other.cyVal), text_(other.text_) { Repoint(); }

COleVariant& COleVariant::operator=(const COleVariant& other) {
    if (this != &other) {
        vt = other.vt;
        cyVal = other.cyVal;  // the widest member carries every value
        text_ = other.text_;
        Repoint();
    }
    return *this;
}

void COleVariant::Clear() {
    vt = VT_EMPTY;
    // Zeroing the 64-bit member leaves no byte of an earlier value behind; Repoint then drops both
    // pointers because vt is now VT_EMPTY.
    cyVal.int64 = 0;
    text_.clear();
    Repoint();
}

COleVariant COleVariant::Null() {
    COleVariant v;
    v.vt = VT_NULL;
    return v;
}

COleVariant COleVariant::Currency(LONGLONG units) {
    COleVariant v;
    v.vt = VT_CY;
    v.cyVal.int64 = units;
    return v;
}

COleVariant COleVariant::Date(DATE value) {
    COleVariant v;
    v.vt = VT_DATE;
    v.date = value;
    return v;
}

COleVariant COleVariant::Bool(bool value) {
    COleVariant v;
    v.vt = VT_BOOL;
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

COleVariant COleVariant::Byte(BYTE value) {
    COleVariant v;
    v.vt = VT_UI1;
    v.bVal = value;
    return v;
}

COleVariant COleVariant::Text(std::string_view gbk) {
    COleVariant v;
    v.vt = VT_BSTR;
    v.text_ = CountedString(gbk);
    v.Repoint();
    return v;
}

COleVariant COleVariant::Bytes(std::string_view bytes) {
    COleVariant v;
    // Unlike Text, the bytes are kept with no length prefix; the SAFEARRAY carries the count
    // instead.
    v.vt = VT_ARRAY | VT_UI1;
    v.text_.assign(bytes);
    v.Repoint();
    return v;
}

void COleVariant::Repoint() {
    // Skipping the four length bytes leaves the count just before bstrVal, where SysStringByteLen
    // reads it.
    bstrVal = vt == VT_BSTR ? reinterpret_cast<BSTR>(text_.data() + sizeof(std::uint32_t)) : nullptr;
    if (vt == (VT_ARRAY | VT_UI1)) {
        // The array header is rebuilt from scratch: one dimension, one-byte elements and
        // text_.size() elements over text_'s data, so a copied variant describes its own bytes.
        array_ = SAFEARRAY{};
        array_.cDims = 1;
        array_.cbElements = 1;
        array_.pvData = text_.data();
        array_.rgsabound[0].cElements = static_cast<ULONG>(text_.size());
        parray = &array_;
    } else {
        parray = nullptr;
    }
}

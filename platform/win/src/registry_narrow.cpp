// The A forms of the registry calls: names and string data in GBK, converted at this edge; the
// store keeps UTF-16 as Windows does, so A and W read each other's values.
#include "guard.h"
#include "platform/text/encoding.h"
#include "platform/win/registry.h"
#include "registry_core.h"

namespace reg = platform::win::registry;
using platform::text::GbkToUtf16;
using platform::text::Utf16ToGbk;

namespace {

// Converts a GBK name to UTF-16 and turns a null pointer into an empty name, so the core calls
// never receive a null subkey or value name from an A caller.
std::u16string Name(LPCSTR text) { return text ? GbkToUtf16(text) : std::u16string(); }

// Stored UTF-16 string data as the GBK bytes an A caller sees (terminators included).
std::vector<BYTE> ToNarrowData(DWORD type, const std::vector<BYTE>& bytes) {
    // Only REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ are converted; every other type, such as
    // REG_DWORD or REG_BINARY, is handed back byte for byte.
    if (!reg::IsStringType(type))
        return bytes;
    // The stored bytes are read as UTF-16 and re-encoded as GBK, so sizes change: "ab" plus its
    // terminator is 6 stored bytes but 3 delivered bytes.
    const std::string text = Utf16ToGbk(platform::win::Utf16FromBytes(bytes));
    return std::vector<BYTE>(text.begin(), text.end());
}

}  // namespace

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM access, PHKEY result) {
    return platform::win::GuardRegistry([&]() -> LONG { return reg::OpenKey(key, Name(subKey), access, result); });
}

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM access, LPSECURITY_ATTRIBUTES, PHKEY result,
                     LPDWORD disposition) {
    return platform::win::GuardRegistry(
        [&]() -> LONG { return reg::CreateKey(key, Name(subKey), access, result, disposition); });
}

// The A and W forms must agree on what is stored, so this form converts string data on the way out
// rather than keeping GBK in the store.
LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
    return platform::win::GuardRegistry([&]() -> LONG {
        // This check runs before the lookup, so a buffer without a size fails with
        // ERROR_INVALID_PARAMETER even when the value does not exist.
        if (data && !dataSize)
            return ERROR_INVALID_PARAMETER;
        // The type is fetched even when the caller passes no type pointer, because ToNarrowData
        // needs it to decide whether to convert.
        DWORD storedType = 0;
        std::vector<BYTE> bytes;
        if (const LONG error = reg::QueryValue(key, Name(name), &storedType, &bytes))
            return error;
        if (type)
            *type = storedType;
        // Both a size query (null data) and a read report the GBK size, so a buffer sized by the
        // first call fits the second.
        return reg::DeliverData(ToNarrowData(storedType, bytes), data, dataSize);
    });
}

LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
    return platform::win::GuardRegistry([&]() -> LONG {
        // A null pointer with a nonzero size is refused. A null pointer with size zero stores an
        // empty value.
        if (!data && dataSize)
            return ERROR_NOACCESS;
        std::vector<BYTE> bytes(data, data + (data ? dataSize : 0));
        // String data is decoded from GBK before storing, so the store holds what the W form would
        // have written. The given size counts GBK bytes, terminators included.
        if (reg::IsStringType(type)) {
            bytes = platform::win::Utf16Bytes(
                GbkToUtf16(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
        }
        return reg::SetValue(key, Name(name), type, std::move(bytes));
    });
}

LONG RegDeleteValueA(HKEY key, LPCSTR name) {
    return platform::win::GuardRegistry([&]() -> LONG { return reg::DeleteValue(key, Name(name)); });
}

LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD, LPSTR keyClass, LPDWORD classLength,
                   PFILETIME lastWrite) {
    return platform::win::GuardRegistry([&]() -> LONG {
        if (!name || !nameLength)
            return ERROR_INVALID_PARAMETER;
        std::u16string found;
        if (const LONG error = reg::EnumKey(key, index, &found, lastWrite))
            return error;
        // The name is converted before DeliverName so nameLength is checked and returned in GBK
        // bytes, not UTF-16 units.
        const std::string narrow = Utf16ToGbk(found);
        if (const LONG error = reg::DeliverName(std::string_view(narrow), name, nameLength))
            return error;
        // Keys carry no class, so a class buffer with room gets an empty string and length zero;
        // otherwise it is left alone.
        if (keyClass && classLength && *classLength > 0) {
            keyClass[0] = 0;
            *classLength = 0;
        }
        return ERROR_SUCCESS;
    });
}

LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD, LPDWORD type, LPBYTE data,
                   LPDWORD dataSize) {
    return platform::win::GuardRegistry([&]() -> LONG {
        if (!name || !nameLength || (data && !dataSize))
            return ERROR_INVALID_PARAMETER;
        platform::win::RegValue value;
        if (const LONG error = reg::EnumValue(key, index, &value))
            return error;
        const std::string narrow = Utf16ToGbk(value.name);
        if (const LONG error = reg::DeliverName(std::string_view(narrow), name, nameLength))
            return error;
        if (type)
            *type = value.type;
        return reg::DeliverData(ToNarrowData(value.type, value.data), data, dataSize);
    });
}

LONG RegQueryInfoKeyA(HKEY key, LPSTR keyClass, LPDWORD classLength, LPDWORD, LPDWORD subKeys, LPDWORD maxSubKeyLength,
                      LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength, LPDWORD maxValueLength,
                      LPDWORD securityDescriptor, PFILETIME lastWrite) {
    return platform::win::GuardRegistry([&]() -> LONG {
        reg::KeyInfo info;
        if (const LONG error = reg::QueryInfo(key, &info))
            return error;
        if (keyClass && classLength && *classLength > 0)
            keyClass[0] = 0;
        // Names are measured in GBK bytes, so the maximum lengths reported here match what
        // RegEnumKeyExA and RegEnumValueA demand for the same names.
        reg::DeliverKeyInfo(
            info, [](const std::u16string& name) { return static_cast<DWORD>(Utf16ToGbk(name).size()); }, classLength,
            subKeys, maxSubKeyLength, maxClassLength, values, maxValueNameLength, maxValueLength, securityDescriptor,
            lastWrite);
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteKeyA(HKEY key, LPCSTR subKey) {
    return platform::win::GuardRegistry([&]() -> LONG { return reg::DeleteKey(key, Name(subKey)); });
}

LONG RegCopyTreeA(HKEY key, LPCSTR subKey, HKEY destination) {
    return platform::win::GuardRegistry([&]() -> LONG { return reg::CopyTree(key, Name(subKey), destination); });
}

// The trailing reserved argument is ignored, so this behaves exactly like RegCopyTreeA.
LONG SHCopyKeyA(HKEY key, LPCSTR subKey, HKEY destination, DWORD) {
    return platform::win::GuardRegistry([&]() -> LONG { return reg::CopyTree(key, Name(subKey), destination); });
}

/*
 * Copies a registry key's values and subkeys into another key, and deletes a key together with
 * everything below it. Both walk the tree depth first by recursion. The copy carries on past
 * failures and reports whether every part arrived, while the delete stops at the first subkey it
 * cannot remove.
 */
#include "setup/engine/registry_trees.h"

#include <string>
#include <vector>

#include "engine_support.h"
#include "platform/win/registry.h"

namespace Setup {
namespace {

struct Value {
    std::u16string name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// Reads value index whole, growing the buffers until they fit.
bool ReadValue(HKEY key, DWORD index, DWORD nameHint, DWORD dataHint, Value* value) {
    // The name hint excludes the terminator, hence the +1. The buffers start at no less than 255
    // characters and 1024 bytes.
    std::vector<char16_t> name(std::max<DWORD>(nameHint, 255) + 1);
    std::vector<BYTE> data(std::max<DWORD>(dataHint, 1024));
    // The read is tried at most four times. A value that keeps growing between tries still fails
    // after the last one.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD nameLength = static_cast<DWORD>(name.size());
        DWORD dataSize = static_cast<DWORD>(data.size());
        DWORD type = REG_NONE;
        const LONG result = RegEnumValueW(key, index, name.data(), &nameLength, nullptr, &type, data.data(), &dataSize);
        if (result == ERROR_SUCCESS) {
            value->name.assign(name.data(), nameLength);
            value->type = type;
            value->data.assign(data.begin(), data.begin() + dataSize);
            return true;
        }
        if (result != ERROR_MORE_DATA)
            return false;
        // Names are limited to 16383 characters; data only by memory.
        name.resize(16384);
        // The data buffer grows to the larger of double its size and the reported size. For
        // example, a 1024-byte buffer for a 5000-byte value becomes 5000 bytes.
        data.resize(std::max<std::size_t>(data.size() * 2, dataSize));
    }
    return false;
}

}  // namespace

bool CopyRegistryTree(HKEY source, HKEY destination) {
    DWORD subkeyCount = 0, valueCount = 0, longestName = 0, largestData = 0;
    if (RegQueryInfoKeyW(source, nullptr, nullptr, nullptr, &subkeyCount, nullptr, nullptr, &valueCount, &longestName,
                         &largestData, nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    // A part that fails is skipped and marks the copy as not whole, while the rest is still
    // copied.
    bool whole = true;
    std::vector<Value> values;
    for (DWORD i = 0; i < valueCount; ++i) {
        Value value;
        if (ReadValue(source, i, longestName, largestData, &value))
            values.push_back(std::move(value));
        else
            whole = false;
    }
    std::vector<std::u16string> subkeys;
    for (DWORD i = 0; i < subkeyCount; ++i) {
        // A subkey name of 256 characters or more fails to enumerate and is left out.
        char16_t name[256] = {};
        DWORD length = 256;
        if (RegEnumKeyExW(source, i, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
            subkeys.emplace_back(name, length);
        else
            whole = false;
    }

    for (const Value& value : values) {
        if (RegSetValueExW(destination, value.name.c_str(), 0, value.type, value.data.data(),
                           static_cast<DWORD>(value.data.size())) != ERROR_SUCCESS)
            whole = false;
    }
    for (const std::u16string& name : subkeys) {
        detail::RegKey from, to;
        // Subkeys are created or opened in the destination. Values already there that are not in
        // the source are kept.
        if (!from.Open(source, name, KEY_READ) || !to.Create(destination, name, KEY_READ | KEY_WRITE) ||
            !CopyRegistryTree(from.get(), to.get()))
            whole = false;
    }
    return whole;
}

bool DeleteRegistryTree(HKEY key, std::u16string_view subkey) {
    constexpr std::size_t kPathLimit = 520;
    // An empty subkey or a path of 520 or more characters is refused.
    if (subkey.empty() || subkey.size() >= kPathLimit)
        return false;
    const std::u16string path(subkey);
    // A direct delete succeeds at once for a key that has no subkeys.
    if (RegDeleteKeyW(key, path.c_str()) == ERROR_SUCCESS)
        return true;
    HKEY open = nullptr;
    const LONG opened = RegOpenKeyExW(key, path.c_str(), 0, KEY_READ | KEY_WRITE | DELETE, &open);
    // A key that does not exist counts as deleted.
    if (opened == ERROR_FILE_NOT_FOUND)
        return true;
    if (opened != ERROR_SUCCESS)
        return false;
    bool emptied = true;
    for (;;) {
        char16_t name[261] = {};
        DWORD length = 261;
        // Index 0 is read each time because deleting a subkey shifts the rest down. The loop ends
        // when enumeration fails, which includes when no subkeys remain.
        if (RegEnumKeyExW(open, 0, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        if (!DeleteRegistryTree(open, std::u16string_view(name, length))) {
            emptied = false;
            break;
        }
    }
    RegCloseKey(open);
    // The key itself is deleted only when all its subkeys went.
    return emptied && RegDeleteKeyW(key, path.c_str()) == ERROR_SUCCESS;
}

}  // namespace Setup

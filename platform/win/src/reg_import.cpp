// Import and dump of whole .reg texts, for the registry tool and for tests.
#include <algorithm>

#include "hive_store.h"
#include "platform/win/reg_store.h"
#include "reg_file.h"

namespace platform::win {

namespace {

// Parses first, so a bad file changes no hive.
bool Import(std::string_view text, std::string* error) {
    std::vector<RegTextKey> keys;
    if (!ParseRegText(text, keys, error))
        return false;
    // Distinct hives are kept in order of first appearance, so each hive is changed once.
    std::vector<Hive> hives;
    for (const auto& key : keys) {
        if (std::find(hives.begin(), hives.end(), key.hive) == hives.end())
            hives.push_back(key.hive);
    }
    // A header with no keys succeeds without taking the lock.
    if (hives.empty())
        return true;
    std::lock_guard lock(RegistryMutex());
    // All hives or none: a hive that cannot be read or written leaves the others as they were.
    Hive failed = hives.front();
    const LONG result = ChangeHives(
        hives,
        [&](Hive hive, RegKey& root) {
            // Keys are applied in file order, so a later key's value overrides an earlier one.
            // Ensure creates missing levels, and nothing is ever removed.
            for (const auto& key : keys) {
                if (key.hive != hive)
                    continue;
                RegKey* at = &root;
                for (const auto& name : key.path)
                    at = &at->Ensure(name);
                for (const auto& value : key.values)
                    at->SetValue(value.name, value.type, value.data);
            }
            return ERROR_SUCCESS;
        },
        &failed);
    if (result != ERROR_SUCCESS) {
        if (error)
            *error = std::string("cannot write ") + HiveName(failed) + " (error " + std::to_string(result) + ")";
        return false;
    }
    return true;
}

}  // namespace

bool ImportRegText(std::string_view text, std::string* error) {
    // Any exception, such as a failed allocation, becomes false with the message "out of memory".
    try {
        return Import(text, error);
    } catch (...) {
        if (error)
            *error = "out of memory";
        return false;
    }
}

// Returns nullopt when the hive cannot be read or when an exception escapes. The read's error code
// is discarded.
std::optional<std::string> DumpHive(Hive hive) try {
    std::lock_guard lock(RegistryMutex());
    LONG error;
    const RegKey* root = ReadHive(hive, &error);
    if (!root)
        return std::nullopt;
    return FormatHive(hive, *root);
} catch (...) {
    return std::nullopt;
}

}  // namespace platform::win

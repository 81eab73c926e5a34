/*
 * Finds this product family's entries under the uninstall root in HKLM and reads them into CADVer
 * descriptions. ListInstalledProducts collects every entry whose "installinfo" names deroinstall.
 * ReadUninstallEntry fills one description from the first entry that matches by program or by
 * name. Both take CountSubkeys as the loop bound, so a failed query reads as no entries, and both
 * count the files left in the install folder.
 */
#include "setup/engine/installed_products.h"

#include "engine_support.h"
#include "platform/win/files.h"

namespace Setup {
namespace {

using detail::RegKey;

// A family member's "installinfo" names "deroinstall" in any case.
bool IsProductEntry(const RegKey& entry) {
    const std::u16string info = entry.QueryString(u"installinfo", 1024);
    // An entry with no "installinfo" value, or an empty one, is not treated as a family member.
    return !info.empty() && detail::ToLower(info).find(u"deroinstall") != std::u16string::npos;
}

}  // namespace

int CountSubkeys(HKEY key) {
    DWORD subkeys = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr) != ERROR_SUCCESS)
        return 0;
    return static_cast<int>(subkeys);
}

// Counts the files in the folder and all its subfolders; the folders themselves are not counted.
// An empty path, or a folder or subfolder that cannot be opened, adds 0.
int CountFilesInFolder(std::u16string_view folder) {
    if (folder.empty())
        return 0;
    const std::u16string base(folder);
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW((base + u"\\*.*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    int count = 0;
    do {
        const std::u16string_view name(data.cFileName);
        if (name == u"." || name == u"..")
            continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            count += CountFilesInFolder(base + u"\\" + std::u16string(name));
        else
            ++count;
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return count;
}

// The list is emptied first, so if the root key cannot be opened the caller gets an empty list.
void ListInstalledProducts(std::vector<CADVer>& products) {
    products.clear();
    RegKey root;
    if (!root.Open(HKEY_LOCAL_MACHINE, kUninstallRoot, KEY_READ))
        return;
    const int count = CountSubkeys(root.get());
    for (int i = 0; i < count; ++i) {
        const std::u16string name = root.SubkeyName(static_cast<DWORD>(i));
        RegKey entry;
        if (name.empty() || !entry.Open(root.get(), name, KEY_READ) || !IsProductEntry(entry))
            continue;
        CADVer description;
        description.product = entry.QueryString(u"DisplayName", 1024);
        description.installFolder = entry.QueryString(u"InstallLocation", 1024);
        // One is added to the file count, so a folder of 5 files records 6 and a missing folder
        // records 1.
        description.fileNum = CountFilesInFolder(description.installFolder) + 1;
        description.profileName = entry.QueryString(u"DisplayVersion", 1024);
        products.push_back(std::move(description));
    }
}

bool ReadUninstallEntry(CADVer& description) {
    RegKey root;
    if (!root.Open(HKEY_LOCAL_MACHINE, kUninstallRoot, KEY_READ))
        return false;
    const std::u16string program = detail::RunningProgramPath();
    // A product name shorter than 3 characters, an empty one included, selects the entry whose
    // UninstallString equals the running program's path in any case. Otherwise the entry's
    // DisplayName must equal the product name in any case.
    const bool byProgram = description.product.size() < 3;
    const int count = CountSubkeys(root.get());
    for (int i = 0; i < count; ++i) {
        const std::u16string name = root.SubkeyName(static_cast<DWORD>(i));
        RegKey entry;
        if (name.empty() || !entry.Open(root.get(), name, KEY_READ))
            continue;
        const std::u16string uninstall = entry.QueryString(u"UninstallString", 4096);
        const bool match = byProgram
                               ? !program.empty() && detail::EqualNoCase(uninstall, program)
                               : detail::EqualNoCase(entry.QueryString(u"DisplayName", 4096), description.product);
        if (!match)
            continue;
        // The first match wins. Its stored DisplayName replaces the name that was searched for,
        // whose case may differ.
        description.product = entry.QueryString(u"DisplayName", 4096);
        description.installFolder = entry.QueryString(u"InstallLocation", 4096);
        description.profileName = entry.QueryString(u"DisplayVersion", 4096);
        description.fileNum = CountFilesInFolder(description.installFolder) + 1;
        return true;
    }
    return false;
}

}  // namespace Setup

/*
 * Checks whether a folder and everything under it can be deleted, and deletes it, using GBK-coded
 * paths with the ANSI Windows calls. Both walks drop a trailing backslash, read a folder's whole
 * listing through ListFolder, and descend into plain subfolders but never into reparse points.
 */
#include "cadastral/folder_tree.h"

#include <vector>

#include "platform/text/gbk.h"
#include "platform/win/files.h"

namespace cadastral {

std::string WithoutTrailingBackslash(const std::string& path) {
    // The backslash is dropped only when the separator search also puts a separator at the last
    // byte; a final '\\' byte the search does not count stays.
    const std::size_t last = platform::text::GbkFindLastSeparator(path);
    if (!path.empty() && last == path.size() - 1 && path.back() == '\\')
        return path.substr(0, path.size() - 1);
    return path;
}

namespace {

struct Entry {
    std::string name;
    DWORD attributes;
};

// The whole listing is read before anything is deleted, so that deleting never disturbs the search.
std::vector<Entry> ListFolder(const std::string& folder) {
    std::vector<Entry> entries;
    WIN32_FIND_DATAA data{};
    const std::string pattern = folder + "\\*.*";
    HANDLE find = FindFirstFileA(pattern.c_str(), &data);
    // A folder that cannot be searched gives no entries, so CanDeleteFolderTree answers true for
    // it.
    if (find == INVALID_HANDLE_VALUE)
        return entries;
    do {
        const std::string name = data.cFileName;
        if (name == "." || name == "..")
            continue;
        entries.push_back({name, data.dwFileAttributes});
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return entries;
}

}  // namespace

bool CanDeleteFolderTree(const std::string& path) {
    const std::string folder = WithoutTrailingBackslash(path);
    for (const Entry& entry : ListFolder(folder)) {
        // Links are neither checked nor entered, because only the link itself is removed.
        if (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT)
            continue;
        if (entry.attributes & FILE_ATTRIBUTE_READONLY)
            return false;
        if ((entry.attributes & FILE_ATTRIBUTE_DIRECTORY) && !CanDeleteFolderTree(folder + "\\" + entry.name))
            return false;
    }
    return true;
}

bool DeleteFolderTree(const std::string& path) {
    const std::string folder = WithoutTrailingBackslash(path);
    if (folder.empty())
        return false;
    // Failures below go unreported. They show up as the final RemoveDirectoryA failing on a folder
    // that is not empty.
    for (const Entry& entry : ListFolder(folder)) {
        const std::string child = folder + "\\" + entry.name;
        if (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            // The link itself goes; what it points at is not ours to delete.
            if (!RemoveDirectoryA(child.c_str()))
                DeleteFileA(child.c_str());
        } else if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) {
            DeleteFolderTree(child);
        } else {
            DeleteFileA(child.c_str());
        }
    }
    return RemoveDirectoryA(folder.c_str()) != FALSE;
}

}  // namespace cadastral

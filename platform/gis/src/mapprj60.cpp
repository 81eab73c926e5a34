/*
 * Keeps project lists open in memory under short handles, each handle naming a parsed GisProject
 * together with the path it came from, all held in one mutex-guarded table. A caller opens or
 * creates a project and enters file paths with PrjEnterFile, which also sets the current entry
 * that PrjGetEntry and PrjPutEntry act on. PrjWrite or PrjWriteAs then writes the project back,
 * and PrjFree releases the handle. PrjGetEntryAt and PrjGetFilePath read by index, and the path
 * call joins relative entries onto the project's folder. Calls on a handle that names nothing
 * answer 0, or a null pointer from the path call.
 */
#include "platform/gis/mapprj60.h"

#include <cstring>
#include <map>
#include <mutex>

#include "platform/gis/gis_document.h"
#include "platform/text/gbk.h"

using platform::gis::GisProject;
using platform::gis::GisProjectEntry;

namespace {

struct OpenProject {
    GisProject project;
    std::string path;  // where it was read from or is to be written
    // Index of the current entry; it stays -1 until PrjEnterFile runs, and until then PrjGetEntry
    // and PrjPutEntry refuse.
    LONG current = -1;
    // Held per project so the returned c_str stays valid until the next path call on this handle
    // or until the handle is freed.
    std::string resolved;  // what the path call hands out
};

struct Projects {
    std::mutex mutex;
    std::map<short, OpenProject> open;
    short next = 0;

    // Hands out handles 1 to 32767 in turn, wrapping from 32767 back to 1 so 0 is never issued,
    // and skips handles still open. Because next starts at 0, the first handle is 1. It answers 0
    // only when all 32767 handles are taken, and in that case the project is dropped.
    short Add(OpenProject project) {
        for (int tries = 0; tries < 32767; ++tries) {
            next = next == 32767 ? 1 : static_cast<short>(next + 1);
            if (!open.contains(next)) {
                open.emplace(next, std::move(project));
                return next;
            }
        }
        return 0;
    }
    OpenProject* Find(short handle) {
        auto it = open.find(handle);
        return it == open.end() ? nullptr : &it->second;
    }
};

// A function-local static is built on first use, so every call shares one table.
Projects& projects() {
    static Projects instance;
    return instance;
}

// Counts a drive-letter form such as "C:x" or a leading backslash or slash as absolute.
bool IsAbsolute(const std::string& path) {
    return (path.size() >= 2 && path[1] == ':') || (!path.empty() && (path[0] == '\\' || path[0] == '/'));
}

LONG Write(const OpenProject& project, const std::string& path) {
    return platform::gis::WriteFileAtomically(path, platform::gis::SerializeGisProject(project.project)) ? 1 : 0;
}

}  // namespace

short PrjNew(LONG) {
    Projects& p = projects();
    std::lock_guard lock(p.mutex);
    return p.Add(OpenProject{});
}

// A read result of 0 or below is passed back unchanged, and a parse failure answers -1, so only a
// positive value is a handle. The file is read and parsed before the lock is taken.
short PrjOpen(const char* path, LONG, LONG) {
    if (path == nullptr)
        return 0;
    std::string bytes;
    const int read = platform::gis::ReadFileBytes(path, &bytes);
    if (read <= 0)
        return static_cast<short>(read);
    OpenProject project;
    std::string error;
    if (!platform::gis::ParseGisProject(bytes, &project.project, &error))
        return -1;
    project.path = path;
    Projects& p = projects();
    std::lock_guard lock(p.mutex);
    return p.Add(std::move(project));
}

// A position at or past the end appends, so with 2 entries position 5 adds a third entry and
// answers 3. Otherwise the mode either renames the path in place, keeping its record, or inserts a
// new entry before that position. The answer is the 1-based index of the entry that becomes
// current. Paths longer than 259 bytes and other modes are refused.
LONG PrjEnterFile(short handle, LONG position, const char* filePath, LONG, LONG mode) {
    Projects& p = projects();
    std::lock_guard lock(p.mutex);
    OpenProject* project = p.Find(handle);
    if (project == nullptr || filePath == nullptr || position < 0 || std::strlen(filePath) > 259 ||
        (mode != PRJ_ENTER_REPLACE && mode != PRJ_ENTER_INSERT))
        return 0;
    auto& entries = project->project.entries;
    if (static_cast<std::size_t>(position) < entries.size()) {
        if (mode == PRJ_ENTER_REPLACE)
            entries[static_cast<std::size_t>(position)].path = filePath;
        else
            entries.insert(entries.begin() + position, GisProjectEntry{filePath, PRJ_ENTRY{}});
        project->current = position;
    } else {
        entries.push_back(GisProjectEntry{filePath, PRJ_ENTRY{}});
        project->current = static_cast<LONG>(entries.size() - 1);
    }
    return project->current + 1;
}

LONG PrjGetEntry(short handle, LONG, PRJ_ENTRY* entry) {
    Projects& p = projects();
    std::lock_guard lock(p.mutex);
    OpenProject* project = p.Find(handle);
    if (project == nullptr || entry == nullptr || project->current < 0)
        return 0;
    *entry = project->project.entries[static_cast<std::size_t>(project->current)].record;
    return 1;
}

// Copies the whole record over the current entry, then forces the last byte of the title to zero.
LONG PrjPutEntry(short handle, LONG, const PRJ_ENTRY* entry, LONG) {
    Projects& p = projects();
    std::lock_guard lock(p.mutex);
    OpenProject* project = p.Find(handle);
    if (project == nullptr || entry == nullptr || project->current < 0)
        return 0;
    PRJ_ENTRY& record = project->project.entries[static_cast<std::size_t>(project->current)].record;
    record = *entry;
    // A title always ends within its field.
    record.title[sizeof record.title - 1] = '\0';
    return 1;
}

LONG PrjSetPath(short handle, const char* path) {
    Projects& p = projects();
    std::lock_guard lock(p.mutex);
    OpenProject* project = p.Find(handle);
    if (project == nullptr || path == nullptr)
        return 0;
    project->path = path;
    return 1;
}

// Copies the project under the lock and writes it outside, so file output never holds the mutex. A
// project from PrjNew has an empty path and answers 0 here until PrjSetPath gives it one.
LONG PrjWrite(short handle, LONG) {
    OpenProject copy;
    {
        Projects& p = projects();
        std::lock_guard lock(p.mutex);
        OpenProject* project = p.Find(handle);
        if (project == nullptr || project->path.empty())
            return 0;
        copy.project = project->project;
        copy.path = project->path;
    }
    return Write(copy, copy.path);
}

// Writes to the given path without changing the path stored for later PrjWrite calls.
LONG PrjWriteAs(short handle, const char* path) {
    if (path == nullptr)
        return 0;
    OpenProject copy;
    {
        Projects& p = projects();
        std::lock_guard lock(p.mutex);
        OpenProject* project = p.Find(handle);
        if (project == nullptr)
            return 0;
        copy.project = project->project;
    }
    return Write(copy, path);
}

LONG PrjGetCount(short handle) {
    Projects& p = projects();
    std::lock_guard lock(p.mutex);
    OpenProject* project = p.Find(handle);
    return project == nullptr ? 0 : static_cast<LONG>(project->project.entries.size());
}

// A relative entry is joined to everything up to and including the project path's last separator,
// so project path "C:\data\p.prj" with entry "a.wl" gives "C:\data\a.wl". An absolute entry, or a
// project path with no separator, is returned as entered.
const char* PrjGetFilePath(short handle, LONG i) {
    Projects& p = projects();
    std::lock_guard lock(p.mutex);
    OpenProject* project = p.Find(handle);
    if (project == nullptr || i < 0 || static_cast<std::size_t>(i) >= project->project.entries.size())
        return nullptr;
    const std::string& entered = project->project.entries[static_cast<std::size_t>(i)].path;
    // A relative entry is read from the project's own folder.
    const std::size_t separator = platform::text::GbkFindLastSeparator(project->path);
    if (IsAbsolute(entered) || separator == std::string::npos)
        project->resolved = entered;
    else
        project->resolved = project->path.substr(0, separator + 1) + entered;
    return project->resolved.c_str();
}

// Reads by index without touching the current entry that PrjGetEntry uses.
LONG PrjGetEntryAt(short handle, LONG i, PRJ_ENTRY* entry) {
    Projects& p = projects();
    std::lock_guard lock(p.mutex);
    OpenProject* project = p.Find(handle);
    if (project == nullptr || entry == nullptr || i < 0 ||
        static_cast<std::size_t>(i) >= project->project.entries.size())
        return 0;
    *entry = project->project.entries[static_cast<std::size_t>(i)].record;
    return 1;
}

// Answers 1 only when the handle was open, so freeing a handle twice answers 0 the second time.
LONG PrjFree(short handle) {
    Projects& p = projects();
    std::lock_guard lock(p.mutex);
    return p.open.erase(handle) > 0 ? 1 : 0;
}

LONG PrjRelease(short handle) { return PrjFree(handle); }

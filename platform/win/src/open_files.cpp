/*
 * Carries out the Windows file calls on POSIX descriptors and keeps Windows share modes across the
 * whole process. OpenFileCore resolves the path and checks the disposition against whether the
 * file exists. It then opens the file, creating it exclusively under a NameChange so the name
 * cache learns of the new entry, and registers it in the process-wide list, where Register refuses
 * it if an open file with the same device and inode clashes in access or sharing. Truncation waits
 * until registration has succeeded. The other calls check the injected fault for the file's
 * Windows path first, and CloseCore gives up the descriptor under openMutex, the same lock
 * Register works under.
 */
#include "open_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <optional>
#include <vector>

#include "file_support.h"
#include "name_cache.h"
#include "platform/win/fault_injection.h"
#include "platform/win/file_handles.h"
#include "platform/win/path_mapping.h"

namespace platform::win {
namespace {

// Every file open in the process, for the share-mode check. Closed files have fd -1 and are
// dropped at the next open.
std::mutex openMutex;
// Weak pointers, so the list keeps no file alive: an entry whose OpenFile is gone fails to lock
// and is skipped or erased.
std::vector<std::weak_ptr<OpenFile>> openFiles;

// The check runs both ways: the open file's sharing must allow the request's access, and the
// request's sharing must allow the open file's access. For example, an open reader sharing only
// FILE_SHARE_READ refuses a writer, even one that shares both.
bool Conflicts(const OpenFile& open, const OpenRequest& request) {
    // A handle without read or write access takes no part in sharing, as on Windows.
    if (!request.read && !request.write)
        return false;
    if (!open.canRead && !open.canWrite)
        return false;
    return (request.read && !(open.share & FILE_SHARE_READ)) || (request.write && !(open.share & FILE_SHARE_WRITE)) ||
           (open.canRead && !(request.share & FILE_SHARE_READ)) ||
           (open.canWrite && !(request.share & FILE_SHARE_WRITE));
}

// Held under openMutex, while no close can take the file's descriptor away.
void Identify(OpenFile& file) {
    // Device and inode are read once, and only when a clash needs them; identified is set even
    // when fstat fails, so a failed fstat is not tried again.
    if (file.identified)
        return;
    struct stat st;
    if (fstat(file.fd, &st) == 0) {
        file.device = st.st_dev;
        file.inode = st.st_ino;
    }
    file.identified = true;
}

// Checks the file against every other open one and, if it may stay open, registers it. Only files
// whose access and sharing clash need telling apart.
bool Register(const OpenFilePtr& file, const OpenRequest& request) {
    std::lock_guard lock(openMutex);
    // CloseCore sets fd to -1 under this same mutex, so closed files are pruned here and the list
    // does not grow.
    std::erase_if(openFiles, [](const std::weak_ptr<OpenFile>& entry) {
        const OpenFilePtr open = entry.lock();
        return !open || open->fd < 0;
    });
    for (const auto& entry : openFiles) {
        const OpenFilePtr open = entry.lock();
        if (!open || !Conflicts(*open, request))
            continue;
        // Only a pair whose flags clash is told apart, so opens that don't clash cost no fstat.
        Identify(*open);
        Identify(*file);
        if (open->device == file->device && open->inode == file->inode)
            return false;
    }
    // The check and the push_back happen under one lock, so two clashing opens of the same file
    // cannot both pass.
    openFiles.push_back(file);
    return true;
}

LONG Check(FaultKind kind, const OpenFile& file) { return static_cast<LONG>(CheckFault(kind, file.windowsPath)); }

}  // namespace

// Closes only a descriptor that CloseCore or a refused Register has not already given up.
OpenFile::~OpenFile() {
    if (fd >= 0)
        close(fd);
}

// error is set on every return; existed is set only once the path resolves.
OpenFilePtr OpenFileCore(std::u16string_view windowsPath, const OpenRequest& request, LONG* error, bool* existed) {
    auto fail = [error](LONG code) {
        *error = code;
        return OpenFilePtr();
    };
    const DWORD disposition = request.disposition;
    // The range check relies on the Windows dispositions CREATE_NEW through TRUNCATE_EXISTING
    // having consecutive values.
    if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING)
        return fail(ERROR_INVALID_PARAMETER);
    if (disposition == TRUNCATE_EXISTING && !request.write)
        return fail(ERROR_INVALID_PARAMETER);
    const FilePath path = ResolveFilePath(windowsPath);
    if (!path.ok())
        return fail(path.error);

    struct stat st;
    *existed = FollowedStatus(path, &st);
    const bool truncates = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
    if (*existed) {
        // Folders cannot be opened, and plain POSIX paths must not reach devices and the like.
        if (!S_ISREG(st.st_mode))
            return fail(ERROR_ACCESS_DENIED);
        if (disposition == CREATE_NEW)
            return fail(ERROR_FILE_EXISTS);
        // Truncating a read-only file is refused even when the request does not ask for write
        // access.
        if ((request.write || truncates) && IsReadOnly(st))
            return fail(ERROR_ACCESS_DENIED);
    } else {
        // Only a missing final name can be created; a missing folder on the way becomes
        // ERROR_PATH_NOT_FOUND.
        const LONG missing = MissingError(path);
        if (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING)
            return fail(missing);
        if (missing != ERROR_FILE_NOT_FOUND)
            return fail(ERROR_PATH_NOT_FOUND);
    }

    auto file = std::make_shared<OpenFile>();
    // Set before the fault check, which is keyed on the Windows path.
    file->windowsPath = MapToWindows(path.native);
    file->canRead = request.read;
    file->canWrite = request.write;
    file->share = request.share;
    if (const LONG fault = Check(FaultKind::Open, *file))
        return fail(fault);

    int flags = O_CLOEXEC | (request.read && request.write ? O_RDWR : request.write ? O_WRONLY : O_RDONLY);
    // A file found missing is created exclusively, so that one made meanwhile is not taken over.
    if (!*existed)
        flags |= O_CREAT | O_EXCL;
    int fd;
    {
        // The name change is held only around a create. The status of the folder the missing name
        // was looked for in stands for that folder's state before the change.
        std::optional<NameChange> change;
        if (!*existed)
            change.emplace(path.native, path.folderStatus());
        do {
            fd = open(path.native.c_str(), flags, request.readOnly ? 0444 : 0666);
        } while (fd < 0 && errno == EINTR);
        if (change && fd >= 0)
            change->Made(path.native);
    }
    // EEXIST can only come from O_EXCL: another creator made the file between the status check and
    // the open.
    if (fd < 0)
        return fail(errno == EEXIST ? ERROR_SHARING_VIOLATION : ErrnoToWin32(errno));
    file->fd = fd;

    // A refused open of a file this call has just made unlinks it again, under a NameChange so the
    // cache drops the name.
    if (!Register(file, request)) {
        close(fd);
        file->fd = -1;
        if (!*existed) {
            const NameChange change(path.native);
            unlink(path.native.c_str());
        }
        return fail(ERROR_SHARING_VIOLATION);
    }
    // Truncated only once the share check has allowed the open, so that a refused open loses nothing.
    if (*existed && truncates) {
        // Only a read-only CREATE_ALWAYS gets here without write access, and its descriptor cannot
        // ftruncate, so the path is truncated instead.
        const int result = request.write ? ftruncate(fd, 0) : truncate(path.native.c_str(), 0);
        if (result != 0) {
            const LONG truncateError = ErrnoToWin32(errno);
            CloseCore(*file);
            return fail(truncateError);
        }
    }
    *error = ERROR_SUCCESS;
    return file;
}

LONG ReadCore(OpenFile& file, void* buffer, std::size_t size, std::size_t* done) {
    *done = 0;
    if (file.fd < 0)
        return ERROR_INVALID_HANDLE;
    if (!file.canRead)
        return ERROR_ACCESS_DENIED;
    if (const LONG fault = Check(FaultKind::Read, file))
        return fault;
    auto* out = static_cast<char*>(buffer);
    // Reads until size bytes have arrived or the file ends. A short read at end of file still
    // returns success, with done below size.
    while (*done < size) {
        const ssize_t got = read(file.fd, out + *done, size - *done);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno == EIO ? ERROR_READ_FAULT : ErrnoToWin32(errno);
        }
        *done += static_cast<std::size_t>(got);
    }
    return ERROR_SUCCESS;
}

LONG WriteCore(OpenFile& file, const void* buffer, std::size_t size, std::size_t* done) {
    *done = 0;
    if (file.fd < 0)
        return ERROR_INVALID_HANDLE;
    if (!file.canWrite)
        return ERROR_ACCESS_DENIED;
    if (const LONG fault = Check(FaultKind::Write, file))
        return fault;
    const auto* in = static_cast<const char*>(buffer);
    while (*done < size) {
        const ssize_t put = write(file.fd, in + *done, size - *done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return ErrnoToWin32(errno);
        }
        // A write that accepts nothing would loop forever, so it is reported as a full disk.
        if (put == 0)
            return ERROR_DISK_FULL;
        *done += static_cast<std::size_t>(put);
    }
    return ERROR_SUCCESS;
}

LONG SeekCore(OpenFile& file, std::int64_t distance, DWORD whence, std::int64_t* position) {
    if (file.fd < 0)
        return ERROR_INVALID_HANDLE;
    std::int64_t base = 0;
    // FILE_BEGIN keeps base 0; FILE_END takes the current size from fstat.
    if (whence == FILE_CURRENT) {
        base = lseek(file.fd, 0, SEEK_CUR);
    } else if (whence == FILE_END) {
        struct stat st;
        base = fstat(file.fd, &st) == 0 ? st.st_size : -1;
    } else if (whence != FILE_BEGIN) {
        return ERROR_INVALID_PARAMETER;
    }
    if (base < 0)
        return ErrnoToWin32(errno);
    // Positions past the end are allowed, but a negative one is not: with base 10 and distance
    // -20, the call fails before lseek.
    if (distance < 0 && base + distance < 0)
        return ERROR_NEGATIVE_SEEK;
    const off_t result = lseek(file.fd, static_cast<off_t>(base + distance), SEEK_SET);
    if (result < 0)
        return ErrnoToWin32(errno);
    if (position)
        *position = result;
    return ERROR_SUCCESS;
}

LONG SizeCore(OpenFile& file, std::int64_t* size) {
    if (file.fd < 0)
        return ERROR_INVALID_HANDLE;
    struct stat st;
    if (fstat(file.fd, &st) != 0)
        return ErrnoToWin32(errno);
    *size = st.st_size;
    return ERROR_SUCCESS;
}

LONG FlushCore(OpenFile& file) {
    if (file.fd < 0)
        return ERROR_INVALID_HANDLE;
    if (!file.canWrite)
        return ERROR_ACCESS_DENIED;
    // A write that never reached the disk shows here, so the write faults apply.
    if (const LONG fault = Check(FaultKind::Write, file))
        return fault;
    // fsync fails with EINVAL on descriptors that cannot be synced; that case counts as success.
    if (fsync(file.fd) != 0 && errno != EINVAL)
        return ErrnoToWin32(errno);
    return ERROR_SUCCESS;
}

LONG CloseCore(OpenFile& file) {
    int fd;
    {
        // The descriptor is swapped out under openMutex, so Register never fstats one being
        // closed, and a second close gets ERROR_INVALID_HANDLE.
        std::lock_guard lock(openMutex);
        fd = file.fd;
        file.fd = -1;
    }
    if (fd < 0)
        return ERROR_INVALID_HANDLE;
    // The descriptor is closed even when a fault is injected, and the fault is what the caller
    // sees.
    const LONG fault = Check(FaultKind::Close, file);
    const int result = close(fd);
    if (fault)
        return fault;
    // On Linux, close releases the descriptor even when it is interrupted, so EINTR counts as
    // success.
    return result == 0 || errno == EINTR ? ERROR_SUCCESS : ErrnoToWin32(errno);
}

}  // namespace platform::win

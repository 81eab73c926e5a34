// The cabinet extractor over FDI. FDI's callbacks carry no context, so they find the extractor of
// the calling thread in one thread-local slot.
#include "setup/cabinet/extract.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

#include "member_files.h"
#include "platform/text/encoding.h"
#include "platform/ui/window_api.h"
#include "platform/win/crt_files.h"
#include "platform/win/file_handles.h"
#include "platform/win/file_times.h"
#include "platform/win/files.h"
#include "platform/win/modules.h"
#include "platform/win/thread_slots.h"

namespace Cabinet {
namespace {

using detail::KeptAttributes;
using detail::MakeRelative;
using detail::MemberWay;
using detail::StampOpenFile;
using detail::StampStoredTime;
using detail::StoredNameToWide;
using detail::WalkToMember;

// One TLS index for the whole process, taken during static initialization; every user checks it
// against TLS_OUT_OF_INDEXES first.
const DWORD g_slot = TlsAlloc();

constexpr std::size_t kScratchSize = 65536;
// A deciphering read rounds its range out to whole 8-byte blocks. Up to 7 leading bytes plus this
// count round up to at most 65536, so the range always fits in scratch.
constexpr unsigned kLargestDecipheringRead = kScratchSize - 8;
// Negative as an int32, so memory-mode pseudo handles never collide with CRT handles, and
// TrackedClose ignores them.
constexpr std::int32_t kFirstPseudoHandle = static_cast<std::int32_t>(0xFF000000u);
constexpr int kOpenCabinet = 0x8020;  // binary, sequential, read-only
constexpr int kOpenOutput = 0x8321;   // binary, truncate, create, sequential, write-only
constexpr int kReadPermission = 0x100;
constexpr int kWritePermission = 0x80;
// Bytes before this offset are returned as stored; deciphering starts with the block that begins
// here.
constexpr int kFirstEncipheredOffset = 56;
constexpr std::size_t kFolderLimit = 1000;

// Null when the slot could not be allocated or when no extractor holds it on this thread.
CExtract* Current() { return g_slot == TLS_OUT_OF_INDEXES ? nullptr : static_cast<CExtract*>(TlsGetValue(g_slot)); }

void* FdiAlloc(ULONG size) { return ::operator new(size, std::nothrow); }
void FdiFree(void* block) { ::operator delete(block); }

INT_PTR FdiOpen(char* path, int flags, int) {
    CExtract* extract = Current();
    if (!extract)
        return -1;
    // FDI passes UTF-8 paths; every handle it opens is tracked as a read handle starting at
    // position 0.
    return extract->TrackedOpen(platform::text::Utf8ToUtf16(path), flags, kReadPermission);
}
UINT FdiRead(INT_PTR handle, void* buffer, UINT count) {
    CExtract* extract = Current();
    const int got = extract ? extract->TrackedRead(static_cast<std::int32_t>(handle), buffer, count) : -1;
    // FDI takes UINT_MAX as a failed read or write, so every negative count maps to it.
    return got < 0 ? UINT_MAX : static_cast<UINT>(got);
}
UINT FdiWrite(INT_PTR handle, void* buffer, UINT count) {
    CExtract* extract = Current();
    const int done = extract ? extract->TrackedWrite(static_cast<std::int32_t>(handle), buffer, count) : -1;
    return done < 0 ? UINT_MAX : static_cast<UINT>(done);
}
int FdiClose(INT_PTR handle) {
    CExtract* extract = Current();
    return extract ? extract->TrackedClose(static_cast<std::int32_t>(handle)) : -1;
}
long FdiSeek(INT_PTR handle, long distance, int origin) {
    CExtract* extract = Current();
    return extract ? extract->TrackedSeek(static_cast<std::int32_t>(handle), distance, origin) : -1;
}
INT_PTR FdiNotify(FDINOTIFICATIONTYPE type, PFDINOTIFICATION note) {
    CExtract* extract = Current();
    return extract ? extract->Notify(type, note) : -1;
}

bool EqualNoCase(const std::u16string& a, const std::u16string& b) {
    // Folds ASCII letters only; all other code units must match exactly.
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char16_t x, char16_t y) { return lower(x) == lower(y); });
}

// The output path OnCopyFile opens while its walk has found nothing there: FileOpen then has no
// read-only file to make writable. Held only around that one open, on the extracting thread (the
// open's signature is the derived classes' and carries no more).
thread_local const std::u16string* t_missingOutput = nullptr;

// Sets t_missingOutput for its own lifetime when the walk found no file, and clears it on
// destruction, so the flag never outlives the one open.
class MissingOutput {
public:
    MissingOutput(const std::u16string& path, bool missing) {
        if (missing)
            t_missingOutput = &path;
    }
    ~MissingOutput() { t_missingOutput = nullptr; }
    MissingOutput(const MissingOutput&) = delete;
    MissingOutput& operator=(const MissingOutput&) = delete;
};

// A cabinet named by another is looked for beside it: a plain file name only.
bool IsPlainFileName(const std::u16string& name) {
    if (name.empty() || name == u"." || name == u"..")
        return false;
    // Control characters, the replacement character, separators and reserved characters all reject
    // the name, so a passing name has no folder part.
    for (char16_t c : name)
        if (c < 32 || c == 0xFFFD || std::u16string_view(u"\\/<>:\"|?*").find(c) != std::u16string_view::npos)
            return false;
    return true;
}

}  // namespace

// Two parallel arrays searched linearly, starting with room for 4 handles; count_ says how many
// entries are in use.
HandlePositionMap::HandlePositionMap() : keys_(4), values_(4) {}

bool HandlePositionMap::Find(std::int32_t handle, std::int32_t* position) const {
    for (std::size_t i = 0; i < count_; ++i)
        if (keys_[i] == handle) {
            *position = values_[i];
            return true;
        }
    return false;
}

bool HandlePositionMap::Contains(std::int32_t handle) const {
    std::int32_t ignored = 0;
    return Find(handle, &ignored);
}

void HandlePositionMap::Set(std::int32_t handle, std::int32_t position) {
    for (std::size_t i = 0; i < count_; ++i)
        if (keys_[i] == handle) {
            values_[i] = position;
            return;
        }
    // Full arrays double in size, so adding a fifth handle grows them from 4 to 8.
    if (count_ == keys_.size()) {
        keys_.resize(keys_.size() * 2);
        values_.resize(values_.size() * 2);
    }
    keys_[count_] = handle;
    values_[count_] = position;
    ++count_;
}

void HandlePositionMap::Remove(std::int32_t handle) {
    for (std::size_t i = 0; i < count_; ++i)
        if (keys_[i] == handle) {
            --count_;
            // The last entry moves into the freed slot, so entry order is not kept.
            keys_[i] = keys_[count_];
            values_[i] = values_[count_];
            return;
        }
}

// Records the creating thread; the public operations check it through OnOwnerThread.
CExtract::CExtract() : owner_(GetCurrentThreadId()) {}

// CleanUp refuses on another thread, but the module, memory buffer and scratch are freed either
// way.
CExtract::~CExtract() {
    CleanUp();
    if (cabinetModule_)
        FreeLibrary(cabinetModule_);
    delete[] memory_.data;
    delete[] scratch_;
}

bool CExtract::OnOwnerThread() {
    if (GetCurrentThreadId() == owner_)
        return true;
    RecordError(kErrorWrongThread, 0);
    return false;
}

void CExtract::ClearError() { error_ = ExtractError{}; }

void CExtract::RecordError(int ownCode, DWORD systemCode) {
    error_.ownCode = ownCode;
    error_.systemCode = systemCode;
}

void CExtract::SetExtractorKey(const char* key, std::size_t length) {
    // A null key forces length 0, which leaves keySet false, so reads are not deciphered.
    BlowfishSetKey(&blowfish_, reinterpret_cast<const unsigned char*>(key), key ? length : 0);
    // Scratch is allocated once and kept across key changes; if the allocation fails, a string
    // literal is thrown.
    if (!scratch_) {
        scratch_ = new (std::nothrow) unsigned char[kScratchSize];
        if (!scratch_)
            throw "Fatal error: Out of memory!";
    }
}

bool CExtract::OpenFdiContext() {
    if (!OnOwnerThread())
        return false;
    if (g_slot == TLS_OUT_OF_INDEXES) {
        RecordError(0, 14);
        return false;
    }
    // A thread holds at most one extractor in the slot at a time; a second extractor on that
    // thread is refused until the first cleans up.
    CExtract* holder = Current();
    if (holder && holder != this) {
        RecordError(kErrorThreadBusy, 0);
        return false;
    }
    if (!TlsSetValue(g_slot, this)) {
        RecordError(0, 14);
        return false;
    }
    // Errors are cleared only after the slot is taken, so the error from a refusal above stays
    // readable.
    ClearError();
    // A context that is already open makes this return false without recording an error.
    if (context_)
        return false;
    if (!cabinetModule_ && !LoadDecompressor())
        return false;
    // FDI reaches this object only through the wrappers above, which find it in the slot set just
    // before; FDI's own error lands in error_.fdi.
    context_ = fdiCreate_(FdiAlloc, FdiFree, FdiOpen, FdiRead, FdiWrite, FdiClose, FdiSeek, cpu80386, &error_.fdi);
    return context_ != nullptr;
}

// Keeps the module only when all four entry points resolve; otherwise the module is freed and
// kErrorNoDecompressor is recorded.
bool CExtract::LoadDecompressor() {
    cabinetModule_ = LoadLibraryW(u"Cabinet.dll");
    if (cabinetModule_) {
        fdiCreate_ = reinterpret_cast<decltype(fdiCreate_)>(GetProcAddress(cabinetModule_, "FDICreate"));
        fdiCopy_ = reinterpret_cast<decltype(fdiCopy_)>(GetProcAddress(cabinetModule_, "FDICopy"));
        fdiIsCabinet_ = reinterpret_cast<decltype(fdiIsCabinet_)>(GetProcAddress(cabinetModule_, "FDIIsCabinet"));
        fdiDestroy_ = reinterpret_cast<decltype(fdiDestroy_)>(GetProcAddress(cabinetModule_, "FDIDestroy"));
        if (fdiCreate_ && fdiCopy_ && fdiIsCabinet_ && fdiDestroy_)
            return true;
        FreeLibrary(cabinetModule_);
    }
    cabinetModule_ = nullptr;
    RecordError(kErrorNoDecompressor, 0);
    return false;
}

bool CExtract::CleanUp() {
    if (!OnOwnerThread())
        return false;
    // With no context open, only the slot is released, and only if this extractor holds it.
    if (!context_) {
        if (g_slot != TLS_OUT_OF_INDEXES && Current() == this)
            TlsSetValue(g_slot, nullptr);
        return true;
    }
    const BOOL destroyed = fdiDestroy_(context_);
    context_ = nullptr;
    delete[] memory_.data;
    memory_ = MemoryTarget{};
    // The slot stays set when FDIDestroy fails, so this thread keeps refusing other extractors.
    if (destroyed && g_slot != TLS_OUT_OF_INDEXES)
        TlsSetValue(g_slot, nullptr);
    return destroyed != FALSE;
}

int CExtract::IsCabinetFile(const std::u16string& path, FDICABINETINFO* info) {
    if (!OnOwnerThread())
        return 0;
    if (!context_)
        return 0;
    ClearError();
    // Reset so the open below starts at position 0 and TrackedRead checks the header. Memory mode
    // is turned off because no member is written here.
    positions_.Clear();
    memoryMode_ = false;
    const std::int32_t handle = TrackedOpen(path, kOpenCabinet, kReadPermission);
    if (handle <= 0)
        return 0;
    FDICABINETINFO local{};
    const BOOL result = fdiIsCabinet_(context_, handle, info ? info : &local);
    // Closed through the FDI wrapper, which finds this extractor in the slot.
    FdiClose(handle);
    // Returns FDI's verdict, or 0 when there is no context or the open fails.
    return result;
}

bool CExtract::ExtractCabinet(const std::u16string& cabinetPath, const std::u16string& destination, void* user) {
    if (!OnOwnerThread())
        return false;
    if (!context_)
        return false;
    user_ = user;
    abort_ = false;
    outputHandle_ = 0;
    outputPath_.clear();
    ClearError();
    positions_.Clear();
    processed_.clear();

    destination_ = destination;
    if (destination_.size() > 1 && destination_.back() != u'\\')
        destination_ += u'\\';
    memoryMode_ = EqualNoCase(destination_, u"MEMORY\\");
    const std::size_t cut = cabinetPath.rfind(u'\\');
    cabinetFolder_ = cut == std::u16string::npos ? u"" : cabinetPath.substr(0, cut + 1);
    std::u16string name = cut == std::u16string::npos ? cabinetPath : cabinetPath.substr(cut + 1);
    // A cabinet path without a backslash leaves an empty folder and is refused, as are very short
    // destinations and names.
    if (destination_.size() <= 2 || cabinetFolder_.size() <= 1 || name.size() <= 1) {
        RecordError(kErrorBadArguments, 0);
        return false;
    }

    std::string folder = platform::text::Utf16ToUtf8(cabinetFolder_);
    // Seeded with the current name, so a cabinet that names no successor ends the loop at the
    // equality test.
    nextCabinet_ = name;
    for (;;) {
        processed_.push_back(name);
        std::string narrowName = platform::text::Utf16ToUtf8(name);
        // Each pass extracts one cabinet; FDI's notifications update nextCabinet_, and processed_
        // catches a set that loops back on itself.
        if (!fdiCopy_(context_, narrowName.data(), folder.data(), 0, FdiNotify, nullptr, user_))
            break;
        if (EqualNoCase(nextCabinet_, name))
            break;
        // A set that names a cabinet outside its folder, or one already done, ends here.
        if (!IsPlainFileName(nextCabinet_)) {
            RecordError(kErrorBadName, kErrorInvalidName);
            break;
        }
        if (std::any_of(processed_.begin(), processed_.end(),
                        [&](const std::u16string& done) { return EqualNoCase(done, nextCabinet_); })) {
            RecordError(FDIERROR_WRONG_CABINET, 0);
            break;
        }
        name = nextCabinet_;
    }

    // A member left open by an abort or failure is closed here, and on abort its partial file is
    // deleted.
    if (outputHandle_ != 0)
        TrackedClose(outputHandle_);
    if (abort_ && !outputPath_.empty())
        DeleteFileW(outputPath_.c_str());
    // True only when no FDI, own or system error was recorded. So a member skipped for a bad name
    // also fails the whole extraction, even though the rest was written.
    return !error_.fdi.fError && error_.ownCode == 0 && error_.systemCode == 0;
}

int CExtract::FileRead(std::int32_t handle, void* buffer, unsigned count) {
    return platform::win::_read(handle, buffer, count);
}
int CExtract::FileWrite(std::int32_t handle, const void* buffer, unsigned count) {
    return platform::win::_write(handle, buffer, count);
}
int CExtract::FileClose(std::int32_t handle) { return platform::win::_close(handle); }
long CExtract::FileSeek(std::int32_t handle, long distance, int origin) {
    return platform::win::_lseek(handle, distance, origin);
}
std::int32_t CExtract::FileOpen(const std::u16string& path, int flags, int permission) {
    // An earlier extraction may have left the file read-only.
    const bool known = t_missingOutput && *t_missingOutput == path;
    // Opens carrying the 0x100 flag bit, as kOpenOutput does, first reset the target's attributes,
    // unless the walk found no file there.
    if ((flags & 0x100) && !known)
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    return platform::win::_wopen(path.c_str(), flags, permission);
}

std::int32_t CExtract::TrackedOpen(const std::u16string& path, int flags, int permission) {
    const std::int32_t handle = FileOpen(path, flags, permission);
    // Write permission marks member output: the handle replaces the one remembered output handle
    // and is not position-tracked. Read handles are tracked from position 0.
    if (permission & kWritePermission) {
        outputHandle_ = handle > 0 ? handle : 0;
        outputPath_ = path;
    } else if (handle != 0 && handle != -1) {
        positions_.Set(handle, 0);
    }
    return handle;
}

int CExtract::DecipheringRead(std::int32_t handle, std::int32_t position, void* buffer, unsigned count) {
    if (count == 0)
        return 0;
    // A handle that TrackedOpen never tracked arrives with position -1, so it cannot be read while
    // a key is set.
    if (count > kLargestDecipheringRead || position < 0) {
        RecordError(0, kErrorReadTooLarge);
        return -1;
    }
    // Worked example: position 13 and count 10 give start 8, last 16, length 16 and offset 5.
    // Bytes 8 to 23 are read and bytes 13 to 22 are copied out.
    const std::int64_t start = position / 8 * 8;
    const std::int64_t last = (std::int64_t(position) + count - 1) / 8 * 8;
    const std::int64_t length = last - start + 8;
    const std::int64_t offset = position % 8;
    // An aligned position is taken to match the handle's file pointer already, so only an
    // unaligned position seeks back to the start of its block.
    if (offset != 0 && FileSeek(handle, static_cast<long>(start), SEEK_SET) == -1)
        return -1;
    if (FileRead(handle, scratch_, static_cast<unsigned>(length)) != length)
        return -1;
    // With start 8 this gives 48, clamped to length 16, so blocks below offset 56 stay as stored.
    // Both values are multiples of 8, so the rest splits into whole blocks.
    const std::int64_t plain = std::clamp<std::int64_t>(kFirstEncipheredOffset - start, 0, length);
    DecipherBlocks(&blowfish_, 0, scratch_ + plain, static_cast<std::size_t>((length - plain) / 8));
    std::memcpy(buffer, scratch_ + offset, count);
    // The block read went past the requested bytes, so the file pointer is put back just after
    // them.
    if (FileSeek(handle, static_cast<long>(position + std::int64_t(count)), SEEK_SET) == -1)
        return -1;
    return static_cast<int>(count);
}

int CExtract::TrackedRead(std::int32_t handle, void* buffer, unsigned count) {
    std::int32_t position = -1;
    // Leaves position at -1 for untracked handles.
    positions_.Find(handle, &position);
    const int got = blowfish_.keySet && scratch_ ? DecipheringRead(handle, position, buffer, count)
                                                 : FileRead(handle, buffer, count);
    if (got < 0)
        return -1;
    if (positions_.Contains(handle))
        positions_.Set(handle, position + got);
    // The first read at offset 0 checks the signature. MSCF is accepted only without a key. CRYP
    // is accepted only with a key and is rewritten so FDI sees a normal cabinet. Anything else
    // fails the read.
    if (position == 0 && got >= 4) {
        auto* bytes = static_cast<unsigned char*>(buffer);
        if (std::memcmp(bytes, "MSCF", 4) == 0) {
            if (blowfish_.keySet) {
                RecordError(kErrorPlainWithKey, 0);
                return -1;
            }
        } else if (std::memcmp(bytes, "CRYP", 4) == 0) {
            if (!blowfish_.keySet) {
                RecordError(kErrorEncipheredWithoutKey, 0);
                return -1;
            }
            std::memcpy(bytes, "MSCF", 4);
        } else {
            RecordError(FDIERROR_NOT_A_CABINET, 0);
            return -1;
        }
    }
    return got;
}

int CExtract::TrackedWrite(std::int32_t handle, const void* buffer, unsigned count) {
    if (memoryMode_) {
        // Summed in 64 bits so that used + count cannot wrap; for example, capacity 100, used 90
        // and count 20 give 110, which is refused.
        if (std::uint64_t(memory_.used) + count > memory_.capacity) {
            RecordError(kErrorMemoryTargetFull, 0);
            return -1;
        }
        std::memcpy(memory_.data + memory_.used, buffer, count);
        memory_.used += count;
        return static_cast<int>(count);
    }
    return FileWrite(handle, buffer, count);
}

int CExtract::TrackedClose(std::int32_t handle) {
    // Zero, negative and memory-mode pseudo handles are ignored and report success.
    if (handle < 1)
        return 0;
    const int result = FileClose(handle);
    if (outputHandle_ == handle)
        outputHandle_ = 0;
    positions_.Remove(handle);
    return result;
}

long CExtract::TrackedSeek(std::int32_t handle, long distance, int origin) {
    const long result = FileSeek(handle, distance, origin);
    // Only tracked handles follow the seek; a failed seek stores -1 as the position.
    if (positions_.Contains(handle))
        positions_.Set(handle, static_cast<std::int32_t>(result));
    return result;
}

INT_PTR CExtract::Notify(FDINOTIFICATIONTYPE type, PFDINOTIFICATION note) {
    // Once abort_ is set, every notification returns -1, which stops FDI.
    if (abort_)
        return -1;
    switch (type) {
        case fdintCABINET_INFO:
            // The successor a cabinet names is the set's next one even when no member runs into
            // it (a set cut between two members): the next-cabinet notification never comes then.
            if (note->psz1 && *note->psz1)
                nextCabinet_ = platform::text::Utf8ToUtf16(note->psz1);
            if (callbacks_.cabinetInfo) {
                CabInfo info{note->psz1, note->psz2, platform::text::Utf8ToUtf16(note->psz3), note->setID,
                             note->iCabinet};
                callbacks_.cabinetInfo(&info, user_);
            }
            return 0;
        // The error is recorded only while a single cabinet has been processed; the partial member
        // then began in a cabinet this extraction never read.
        case fdintPARTIAL_FILE:
            // A member continued from a cabinet before the one this extraction began with: its
            // start is in no cabinet read here, so the set is not extracted whole.
            if (processed_.size() == 1)
                RecordError(FDIERROR_CABINET_NOT_FOUND, 0);
            return 0;
        case fdintCOPY_FILE:
            return OnCopyFile(note);
        case fdintCLOSE_FILE_INFO:
            return OnCloseFile(note);
        case fdintNEXT_CABINET:
            return OnNextCabinet(note);
        default:
            return 0;
    }
}

// Returns 0 to skip the member, -1 to stop FDI, or a handle for FDI to write the member into.
INT_PTR CExtract::OnCopyFile(PFDINOTIFICATION note) {
    bool valid = true;
    const std::u16string stored = StoredNameToWide(note->psz1, note->attribs, &valid);
    std::u16string relative = stored;
    // MakeRelative may rewrite relative in place. A name it refuses is skipped with an error,
    // which later makes ExtractCabinet return false.
    if (!valid || !MakeRelative(&relative)) {
        // Nothing is written outside the destination; the rest of the set goes on.
        RecordError(kErrorBadName, kErrorInvalidName);
        return 0;
    }
    const std::size_t cut = relative.rfind(u'\\');
    CabFileInfo info;
    info.fileName = cut == std::u16string::npos ? relative : relative.substr(cut + 1);
    info.relativeFolder = cut == std::u16string::npos ? u"" : relative.substr(0, cut + 1);
    info.storedName = stored;
    info.targetFolder = destination_ + info.relativeFolder;
    info.targetPath = info.targetFolder + info.fileName;
    info.size = note->cb;
    DosDateTimeToFileTime(note->date, note->time, &info.time);
    info.attributes = note->attribs;
    // Kept for OnCloseFile, because the close note carries no full target path.
    memberPath_ = destination_ + relative;
    // A before-copy callback that returns 0 skips the member without recording any error.
    if (callbacks_.beforeCopy && callbacks_.beforeCopy(&info, user_) == 0)
        return 0;

    if (memoryMode_) {
        // A negative stored size is taken as 0.
        const std::uint32_t size = note->cb < 0 ? 0 : static_cast<std::uint32_t>(note->cb);
        // The buffer is reused when it is large enough; the two extra bytes leave room for the
        // after-copy callback's terminating zeros.
        if (!memory_.data || memory_.capacity < size) {
            delete[] memory_.data;
            memory_ = MemoryTarget{};
            // No exception may cross the decompressor; a failed allocation ends the copy.
            memory_.data = new (std::nothrow) unsigned char[std::size_t(size) + 2];
            if (!memory_.data) {
                RecordError(FDIERROR_ALLOC_FAIL, 0);
                return -1;
            }
        }
        memory_.capacity = size;
        memory_.used = 0;
        // The first value from kFirstPseudoHandle upward that the position map does not hold, so
        // it cannot be mistaken for a cabinet handle.
        std::int32_t handle = kFirstPseudoHandle;
        while (positions_.Contains(handle))
            ++handle;
        return handle;
    }
    const MemberWay way = WalkToMember(destination_, relative);
    if (way.link) {
        // Not written through; the rest of the set goes on.
        RecordError(kErrorBadName, kErrorStoppedOnLink);
        return 0;
    }
    // A folder the walk has just seen needs no making.
    if (const DWORD error = way.folderThere ? 0 : CreateFolderChain(info.targetFolder)) {
        // Unlike a bad name, a folder that cannot be made stops the whole extraction.
        RecordError(kErrorBadName, error);
        return -1;
    }
    // Lives until the open below returns, so FileOpen sees the flag only for this path.
    const MissingOutput missing(info.targetPath, way.fileMissing);
    const std::int32_t handle = TrackedOpen(info.targetPath, kOpenOutput, kReadPermission | kWritePermission);
    if (handle < 1) {
        RecordError(kErrorBadName, 0);
        return -1;
    }
    return handle;
}

INT_PTR CExtract::OnCloseFile(PFDINOTIFICATION note) {
    const std::u16string target = memberPath_;
    if (!memoryMode_) {
        // The file just written is stamped through its own handle before it is closed, which
        // spares asking for it again by its path; where the handle lends none, it is stamped so.
        const std::int32_t handle = static_cast<std::int32_t>(note->hf);
        // Only the remembered output handle is turned into an OS handle. Any other handle leaves
        // file at -1, so the path-based stamp runs after closing.
        const std::intptr_t file = handle == outputHandle_ ? platform::win::_get_osfhandle(handle) : -1;
        const bool stamped =
            file != -1 && StampOpenFile(reinterpret_cast<HANDLE>(file), note->date, note->time, note->attribs);
        TrackedClose(handle);
        if (!stamped)
            StampExtractedFile(target, note->date, note->time, note->attribs);
    }
    if (callbacks_.afterCopy)
        callbacks_.afterCopy(target.c_str(), memoryMode_ ? &memory_ : nullptr, user_);
    // TRUE tells FDI the member was handled, even when stamping failed.
    return TRUE;
}

INT_PTR CExtract::OnNextCabinet(PFDINOTIFICATION note) {
    // An error that FDI reports while looking for the next cabinet stops the copy, with that code
    // recorded.
    if (note->fdie != FDIERROR_NONE) {
        RecordError(note->fdie, 0);
        return -1;
    }
    std::u16string next = platform::text::Utf8ToUtf16(note->psz1 ? note->psz1 : "");
    // The next cabinet is read from this cabinet's folder only, and once per set.
    if (!IsPlainFileName(next)) {
        RecordError(kErrorBadName, kErrorInvalidName);
        return -1;
    }
    if (std::any_of(processed_.begin(), processed_.end(),
                    [&](const std::u16string& done) { return EqualNoCase(done, next); })) {
        RecordError(FDIERROR_WRONG_CABINET, 0);
        return -1;
    }
    nextCabinet_ = next;
    if (callbacks_.nextCabinet) {
        CabInfo info{note->psz1 ? note->psz1 : "", note->psz2 ? note->psz2 : "",
                     platform::text::Utf8ToUtf16(note->psz3 ? note->psz3 : ""), note->setID, note->iCabinet};
        // The second argument is always 0 here.
        callbacks_.nextCabinet(&info, 0, user_);
    }
    return 0;
}

DWORD CreateFolderChain(const std::u16string& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return 0;
    // Paths of 1000 or more code units are refused before any folder is made.
    if (path.size() >= kFolderLimit)
        return kErrorPathTooLong;
    std::u16string folder = path;
    if (!folder.empty() && folder.back() == u'\\')
        folder.pop_back();
    const std::size_t cut = folder.rfind(u'\\');
    if (cut == std::u16string::npos)
        return 15;  // ERROR_INVALID_DRIVE
    if (const DWORD error = CreateFolderChain(folder.substr(0, cut + 1)))
        return error;
    if (!CreateDirectoryW(folder.c_str(), nullptr)) {
        const DWORD error = GetLastError();
        // A folder that appeared in the meantime counts as success.
        if (error != 183)
            return error;  // ERROR_ALREADY_EXISTS
    }
    return 0;
}

bool StampExtractedFile(const std::u16string& path, WORD date, WORD time, WORD attributes) {
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool ok = StampStoredTime(file, date, time, attributes);
    CloseHandle(file);
    // Attributes are set by path after the handle is closed, and the result of that call does not
    // affect the return value.
    SetFileAttributesW(path.c_str(), KeptAttributes(attributes));
    return ok;
}

}  // namespace Cabinet

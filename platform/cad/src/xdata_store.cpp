/*
 * Keeps an object's extended data as one malloc'd block that can be read, searched and merged
 * without unpacking. The block starts with two 32-bit fields, its own byte count and its entry
 * count. Then comes one entry per application: a 16-bit name length, the name and a zero, 16-bit
 * drawing bytes, 32-bit item bytes, a 32-bit item count, and the packed items. Readers step from
 * entry to entry by skipping each entry's item bytes. Merge rewrites items in place when every
 * size matches, and otherwise builds the whole block anew; a null block means the store is empty.
 */
#include "platform/cad/xdata_store.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "packed_bytes.h"
#include "platform/cad/xdata_rules.h"
#include "platform/text/gbk.h"

namespace platform::cad {

namespace {

// The block's head holds the total bytes, then the entry count; entries start right after it.
constexpr std::size_t kHeadBytes = 2 * sizeof(std::uint32_t);
// Name length, terminating zero, drawing bytes, item bytes and item count.
constexpr std::size_t kEntryFixedBytes = 2 + 1 + 2 + 2 * sizeof(std::uint32_t);

using packed::Read;
using packed::Write;

// Reads the first head field, the block's total size, through memcpy so the block need not be
// aligned.
std::uint32_t BlockBytes(const unsigned char* block) {
    std::uint32_t bytes;
    std::memcpy(&bytes, block, sizeof bytes);
    return bytes;
}

// One entry of a block, as read for a change.
struct Entry {
    std::string_view name;
    // drawingBytes is what the entry counts toward the drawing's limit, while itemBytes is the
    // packed size used to step to the next entry.
    std::size_t drawingBytes = 0;
    unsigned char* counts = nullptr;  // where the item bytes and count are kept
    std::size_t itemBytes = 0;
    unsigned char* items = nullptr;
};

// Reads the entry that starts at at, and Read moves read past each field. The pointers kept point
// into the same block and are made mutable again from the read offset, so Merge can write through
// them.
Entry ReadEntry(unsigned char* at) {
    Entry entry;
    const unsigned char* read = at;
    std::size_t length = Read<std::uint16_t>(read);
    entry.name = std::string_view(reinterpret_cast<const char*>(read), length);
    read += length + 1;
    entry.drawingBytes = Read<std::uint16_t>(read);
    entry.counts = at + (read - at);
    entry.itemBytes = Read<std::uint32_t>(read);
    // Skips the item count, which the in-place write reaches from counts.
    read += sizeof(std::uint32_t);
    entry.items = at + (read - at);
    return entry;
}

// Calls visit for each entry from the head up to the byte count stored in the block's head. A null
// block gives no calls.
template <typename F>
void ForEachEntry(unsigned char* block, F&& visit) {
    if (block == nullptr)
        return;
    unsigned char* at = block + kHeadBytes;
    unsigned char* end = block + BlockBytes(block);
    while (at < end) {
        Entry entry = ReadEntry(at);
        visit(entry);
        // The next entry starts right after this one's items.
        at = entry.items + entry.itemBytes;
    }
}

// Uses malloc rather than new because blocks are released with std::free and measured with
// malloc_usable_size. Failure throws std::bad_alloc, as new would.
unsigned char* NewBlock(std::size_t bytes) {
    void* block = std::malloc(bytes);
    if (block == nullptr)
        throw std::bad_alloc();
    return static_cast<unsigned char*>(block);
}

bool SameName(std::string_view a, std::string_view b) { return platform::text::GbkEqualNoCase(a, b); }

// The last of apps from position from that has the name; null when none has.
const XDataApp* LastGiven(const std::vector<XDataApp>& apps, std::string_view name, std::size_t from) {
    // When a name is given more than once, the later items win.
    const XDataApp* last = nullptr;
    for (std::size_t k = from; k < apps.size(); ++k)
        if (SameName(name, apps[k].app))
            last = &apps[k];
    return last;
}

// True when any app before k has the same name as app k, so that only the first of a name is taken
// as new.
bool NamedBefore(const std::vector<XDataApp>& apps, std::size_t k) {
    for (std::size_t j = 0; j < k; ++j)
        if (SameName(apps[j].app, apps[k].app))
            return true;
    return false;
}

// The apps of one change as a merge reads them. Most changes name each application once; then
// each app is both the first and the last of its name, and the merge's passes need not search the
// others for namesakes.
class GivenApps {
public:
    // Looks for a repeated name once, at construction, and stops at the first repeat.
    explicit GivenApps(const std::vector<XDataApp>& apps) : apps_(apps) {
        for (std::size_t k = 1; k < apps.size() && distinct_; ++k)
            distinct_ = !platform::cad::NamedBefore(apps, k);
    }
    // With distinct names both queries answer without searching: no app is named before, and each
    // app is its own last.
    bool NamedBefore(std::size_t k) const { return !distinct_ && platform::cad::NamedBefore(apps_, k); }
    // The last app from k on with the name of the app at k: the items that name takes.
    const XDataApp& LastOf(std::size_t k) const { return distinct_ ? apps_[k] : *LastGiven(apps_, apps_[k].app, k); }

private:
    // Refers to the caller's vector, which must outlive this object and stay unchanged.
    const std::vector<XDataApp>& apps_;
    bool distinct_ = true;
};

// Writes one entry in the block's layout and leaves at just past it. An entry for "MIRET" with 9
// packed bytes takes 13 + 5 + 9 = 27 bytes.
void WriteEntry(unsigned char*& at, std::string_view name, const XDataItemList& items) {
    Write(at, static_cast<std::uint16_t>(name.size()));
    std::memcpy(at, name.data(), name.size());
    at += name.size();
    *at++ = 0;
    const XDataItems view = items.View();
    Write(at, static_cast<std::uint16_t>(view.DrawingBytes()));
    Write(at, static_cast<std::uint32_t>(view.PackedBytes()));
    Write(at, static_cast<std::uint32_t>(view.size()));
    // The copy is skipped when there are no bytes, so an empty list's pointer never reaches
    // memcpy.
    if (view.PackedBytes() != 0)
        std::memcpy(at, view.Bytes(), view.PackedBytes());
    at += view.PackedBytes();
}

}  // namespace

// Copies exactly the bytes the head gives. A store without a block copies as one without.
XDataStore::XDataStore(const XDataStore& other) {
    if (other.block_ != nullptr) {
        const std::size_t bytes = BlockBytes(other.block_);
        block_ = NewBlock(bytes);
        std::memcpy(block_, other.block_, bytes);
    }
}

XDataStore& XDataStore::operator=(const XDataStore& other) {
    // Built in a temporary and then moved in, so a failed allocation leaves this store as it was.
    if (this != &other)
        *this = XDataStore(other);
    return *this;
}

XDataStore& XDataStore::operator=(XDataStore&& other) noexcept {
    if (this != &other) {
        // The old block is freed before the other's is taken, and the other is left without a
        // block.
        std::free(block_);
        block_ = other.block_;
        other.block_ = nullptr;
    }
    return *this;
}

XDataStore::~XDataStore() { std::free(block_); }

std::string_view XDataStore::Packed() const {
    if (block_ == nullptr)
        return {};
    return {reinterpret_cast<const char*>(block_), BlockBytes(block_)};
}

// Takes the bytes as one complete block, head included, in the form Packed returns. Empty bytes
// give a store with no block.
XDataStore XDataStore::FromPacked(std::string_view packed) {
    XDataStore store;
    if (!packed.empty()) {
        store.block_ = NewBlock(packed.size());
        std::memcpy(store.block_, packed.data(), packed.size());
    }
    return store;
}

// The entry count, read from the second head field.
std::size_t XDataStore::size() const {
    if (block_ == nullptr)
        return 0;
    const unsigned char* at = block_ + sizeof(std::uint32_t);
    return Read<std::uint32_t>(at);
}

// A null block gives default iterators from both begin and end.
XDataStore::const_iterator XDataStore::begin() const {
    if (block_ == nullptr)
        return const_iterator();
    return const_iterator(block_ + kHeadBytes, block_ + BlockBytes(block_));
}

XDataStore::const_iterator XDataStore::end() const {
    if (block_ == nullptr)
        return const_iterator();
    const unsigned char* end = block_ + BlockBytes(block_);
    return const_iterator(end, end);
}

// Walks from the start, so each call takes as many steps as index. An index past the end gives an
// empty view.
XDataAppView XDataStore::operator[](std::size_t index) const {
    auto it = begin();
    for (std::size_t i = 0; i < index && it != end(); ++i)
        ++it;
    return it != end() ? *it : XDataAppView();
}

bool XDataStore::Find(std::string_view app, XDataAppView& found) const {
    if (block_ == nullptr)
        return false;
    const unsigned char* at = block_ + kHeadBytes;
    const unsigned char* end = block_ + BlockBytes(block_);
    while (at < end) {
        const std::size_t length = Read<std::uint16_t>(at);
        const std::string_view name(reinterpret_cast<const char*>(at), length);
        // Skips the name, its zero and the drawing bytes to reach the item bytes and count.
        at += length + 1 + sizeof(std::uint16_t);
        const std::size_t bytes = Read<std::uint32_t>(at);
        const std::size_t count = Read<std::uint32_t>(at);
        // A name of another length is another name, whatever its case.
        if (length == app.size() && (std::memcmp(name.data(), app.data(), length) == 0 || SameName(name, app))) {
            found.app = name;
            found.items = XDataItems(at, bytes, count);
            return true;
        }
        at += bytes;
    }
    return false;
}

XDataStore::const_iterator::const_iterator(const unsigned char* at, const unsigned char* end) : at_(at), end_(end) {
    Load();
}

XDataStore::const_iterator& XDataStore::const_iterator::operator++() {
    at_ = next_;
    Load();
    return *this;
}

// Decodes the entry at at_ into view_ and notes in next_ where the next entry starts. At or past
// the end it reads nothing.
void XDataStore::const_iterator::Load() {
    if (at_ == nullptr || at_ >= end_)
        return;
    const unsigned char* at = at_;
    std::size_t length = Read<std::uint16_t>(at);
    view_.app = std::string_view(reinterpret_cast<const char*>(at), length);
    at += length + 1 + sizeof(std::uint16_t);
    std::size_t bytes = Read<std::uint32_t>(at);
    std::size_t count = Read<std::uint32_t>(at);
    view_.items = XDataItems(at, bytes, count);
    next_ = at + bytes;
}

// Sums what merging apps would count toward the drawing limit, using the same measure as
// AppendParsedXData: name length plus 3 plus drawing bytes for each entry. An existing entry takes
// the drawing bytes of the last app with its name, or keeps its own. Each new name counts once,
// with its last items. For example, a store with "A" at 10 drawing bytes, merged with "B" given
// twice and last at 6, totals 1 + 3 + 10 + 1 + 3 + 6 = 24.
bool XDataStore::MergedFits(const std::vector<XDataApp>& apps) const {
    // Worked out without building the result (asked at every change of extended data).
    const GivenApps names(apps);
    std::size_t total = 0;
    ForEachEntry(block_, [&](const Entry& entry) {
        const XDataApp* given = LastGiven(apps, entry.name, 0);
        total += entry.name.size() + 3 + (given != nullptr ? given->items.DrawingBytes() : entry.drawingBytes);
    });
    // A new name is one that no entry has. A name given again is counted only at its first place.
    for (std::size_t k = 0; k < apps.size(); ++k) {
        bool known = false;
        ForEachEntry(block_, [&](const Entry& entry) { known = known || SameName(entry.name, apps[k].app); });
        if (!known && !names.NamedBefore(k))
            total += apps[k].app.size() + 3 + names.LastOf(k).items.DrawingBytes();
    }
    return total <= kMaxXDataBytes;
}

// Merges parsed apps into the store. Existing entries take the items of the last app with their
// name, and names not yet present are appended in the order first given. Nothing given leaves the
// store unchanged, and no entry is removed on either path.
void XDataStore::Merge(std::vector<XDataApp>&& apps) {
    if (apps.empty())
        return;
    // Most changes give new values of the same size to applications the object has: those are
    // written over the old ones where they lie.
    bool inPlace = block_ != nullptr;
    // The merge is done in place only when every app matches an existing entry whose packed size
    // equals its own. Then no entry moves, and the head's byte count and entry count stay right.
    for (std::size_t k = 0; k < apps.size() && inPlace; ++k) {
        bool fits = false;
        ForEachEntry(block_, [&](const Entry& entry) {
            fits = fits || (SameName(entry.name, apps[k].app) && entry.itemBytes == apps[k].items.View().PackedBytes());
        });
        inPlace = fits;
    }
    if (inPlace) {
        for (const XDataApp& app : apps)
            ForEachEntry(block_, [&](const Entry& entry) {
                if (!SameName(entry.name, app.app))
                    return;
                const XDataItems items = app.items.View();
                // counts sits just after the 16-bit drawing bytes, so stepping back over them
                // rewrites that field, the two fields after it and then the items, all at their
                // old widths. An app given twice is written twice, the later one last.
                unsigned char* at = entry.counts - sizeof(std::uint16_t);
                Write(at, static_cast<std::uint16_t>(items.DrawingBytes()));
                Write(at, static_cast<std::uint32_t>(items.PackedBytes()));
                Write(at, static_cast<std::uint32_t>(items.size()));
                if (items.PackedBytes() != 0)
                    std::memcpy(at, items.Bytes(), items.PackedBytes());
            });
        return;
    }
    // Otherwise the result is built apart. It goes back into the old block when that has room
    // (the heap hands out a little more than asked), else into a new block of its exact size.
    const GivenApps names(apps);
    auto added = [&](std::size_t k) {
        bool known = false;
        ForEachEntry(block_, [&](const Entry& entry) { known = known || SameName(entry.name, apps[k].app); });
        return !known && !names.NamedBefore(k);
    };
    // Sizes the result first: the head, each old entry with its new or kept items, and each added
    // name. For example, an entry "A" with 4 item bytes plus a new "B" with 6 gives 8 + (13 + 1 +
    // 4) + (13 + 1 + 6) = 46 bytes and a count of 2.
    std::size_t bytes = kHeadBytes, count = 0;
    ForEachEntry(block_, [&](const Entry& entry) {
        const XDataApp* given = LastGiven(apps, entry.name, 0);
        bytes += kEntryFixedBytes + entry.name.size() +
                 (given != nullptr ? given->items.View().PackedBytes() : entry.itemBytes);
        ++count;
    });
    for (std::size_t k = 0; k < apps.size(); ++k) {
        if (!added(k))
            continue;
        bytes += kEntryFixedBytes + apps[k].app.size() + names.LastOf(k).items.View().PackedBytes();
        ++count;
    }
    // Thread-local, so each thread has its own buffer, which keeps its room from one merge to the
    // next.
    thread_local std::vector<unsigned char> scratch __attribute__((tls_model("initial-exec")));
    // The new contents cannot be written over the old block directly, because the loops below
    // still read old entries from it. When the old block has room, they are built in scratch and
    // copied back.
    const bool reuse = block_ != nullptr && bytes <= malloc_usable_size(block_);
    unsigned char* block = nullptr;
    if (reuse) {
        scratch.resize(bytes);
        block = scratch.data();
    } else {
        block = NewBlock(bytes);
    }
    unsigned char* at = block;
    Write(at, static_cast<std::uint32_t>(bytes));
    Write(at, static_cast<std::uint32_t>(count));
    ForEachEntry(block_, [&](const Entry& entry) {
        const XDataApp* given = LastGiven(apps, entry.name, 0);
        if (given != nullptr) {
            WriteEntry(at, entry.name, given->items);
            return;
        }
        // An unchanged entry is copied whole, from its name length through its items.
        const unsigned char* from = entry.items - kEntryFixedBytes - entry.name.size();
        const std::size_t length = kEntryFixedBytes + entry.name.size() + entry.itemBytes;
        std::memcpy(at, from, length);
        at += length;
    });
    // Added names follow the old entries, each with the items from its last giving.
    for (std::size_t k = 0; k < apps.size(); ++k)
        if (added(k))
            WriteEntry(at, apps[k].app, names.LastOf(k).items);
    if (reuse) {
        std::memcpy(block_, block, bytes);
        return;
    }
    // The old block is freed only now, because the loops above read from it.
    std::free(block_);
    block_ = block;
}

}  // namespace platform::cad

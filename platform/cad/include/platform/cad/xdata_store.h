// An object's extended data: every application's name and items packed into one block of bytes,
// taken when the data change and freed with the object. Most objects of a drawing carry some, and
// every feature's code is read from it, so it costs one pointer where there is none and one
// allocation where there is, and a read walks one stretch of memory.
//
// The block: the bytes it takes and the count of applications (4 bytes each), then each
// application as its name's length (2 bytes), the name and a terminating zero, the bytes its items
// take in a drawing (2 bytes), the bytes and count of its items (4 bytes each) and the items packed
// as an XDataItemList packs them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

#include "platform/cad/xdata_item_list.h"

namespace platform::cad {

// One application's data as an object holds it (valid while the object's data stay unchanged).
struct XDataAppView {
    std::string_view app;  // as registered in the application table
    XDataItems items;
};

// An application's name and items, as parsed from a chain or a drawing before an object takes them.
struct XDataApp {
    std::string app;  // as registered in the application table
    XDataItemList items;
};

class XDataStore {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = XDataAppView;
        using difference_type = std::ptrdiff_t;
        using pointer = const XDataAppView*;
        using reference = const XDataAppView&;

        const_iterator() = default;
        const_iterator(const unsigned char* at, const unsigned char* end);
        const XDataAppView& operator*() const { return view_; }
        const XDataAppView* operator->() const { return &view_; }
        const_iterator& operator++();
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }
        bool operator!=(const const_iterator& other) const { return at_ != other.at_; }

    private:
        void Load();
        const unsigned char* at_ = nullptr;
        const unsigned char* next_ = nullptr;
        const unsigned char* end_ = nullptr;
        XDataAppView view_;
    };

    XDataStore() = default;
    XDataStore(const XDataStore& other);
    XDataStore(XDataStore&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    XDataStore& operator=(const XDataStore& other);
    XDataStore& operator=(XDataStore&& other) noexcept;
    ~XDataStore();

    std::size_t size() const;
    bool empty() const { return block_ == nullptr; }
    const_iterator begin() const;
    const_iterator end() const;
    // The application at a position (walks those before it).
    XDataAppView operator[](std::size_t index) const;
    // The application of that name (compared without regard to case); false when there is none.
    // Names are kept once each, so the walk stops there and passes the others by their lengths.
    bool Find(std::string_view app, XDataAppView& found) const;

    // Whether the data stay within the 16 KB limit after apps replace their namesakes (a name
    // compared without regard to case); a new name counts once, with the items it was last given.
    bool MergedFits(const std::vector<XDataApp>& apps) const;
    // Applies them: an application present takes the items it was last given; a new one joins at
    // the end where its name first appears.
    void Merge(std::vector<XDataApp>&& apps);

    // The packed block as bytes (none when empty), and a store made from such bytes: for keeping
    // many objects' data tightly apart from them.
    std::string_view Packed() const;
    static XDataStore FromPacked(std::string_view packed);

private:
    unsigned char* block_ = nullptr;
};

}  // namespace platform::cad

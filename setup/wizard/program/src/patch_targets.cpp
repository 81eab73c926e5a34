// The patch wizard's targets: the host profiles and installed copies read from the registry,
// the checkable tree that shows them, and the matching of the patch's descriptions to the
// checked ones.
#include "setup/program/patch_sheet.h"

#include <algorithm>
#include <array>
#include <map>
#include "platform/text/encoding.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/window_api.h"
#include "platform/win/registry.h"
#include "setup/engine/install_state.h"
#include "setup/engine/setup_xml.h"

namespace Setup {

namespace {

// Item data above this value is taken to be a ConfigItem the tree owns. Data at or below it, such
// as the zero of the root and group items, is never freed or collected.
constexpr DWORD_PTR kFirstObjectData = 0xFFFF;

std::string Gbk(std::u16string_view text) { return platform::text::Utf16ToGbk(text); }

// Only ASCII letters are folded, so the comparisons below ignore case for A to Z only.
char16_t Fold(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i]))
            return false;
    return true;
}

// Whether start begins text, over start's own length (an empty start begins anything).
bool StartsWith(std::u16string_view text, std::u16string_view start) {
    // The comparison runs over start's length. For example, text "2018 zh" begins with "2018",
    // while "201" does not begin with "2018".
    return start.size() <= text.size() && EqualNoCase(text.substr(0, start.size()), start);
}

// The matching passes' "begins": the target's text is not empty and begins the description's.
bool Begins(const std::u16string& target, const std::u16string& description) {
    // Argument order matters: the target's text must be a prefix of the description's. A target
    // release "R23" begins the description "R23.1", but an empty target text begins nothing.
    return !target.empty() && StartsWith(description, target);
}

// Room, in characters, for one value read here: besides the install records' paths these are the
// host's values, of which the support path ("ACAD"), a list of folders, runs longest.
constexpr std::size_t kValueChars = 2048;

// A registry key opened for reading, closed with it.
class Key {
public:
    Key(HKEY parent, const std::u16string& path) {
        // When the key cannot be opened, key_ stays null. Subkeys then returns an empty list and
        // Text returns an empty string, so missing branches of the registry simply yield no
        // entries.
        if (RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ, &key_) != ERROR_SUCCESS)
            key_ = nullptr;
    }
    ~Key() {
        if (key_)
            RegCloseKey(key_);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    explicit operator bool() const { return key_ != nullptr; }

    std::vector<std::u16string> Subkeys() const {
        std::vector<std::u16string> names;
        // Enumeration stops at the first failure. That is normally the end of the list, but a name
        // longer than the 256-character buffer also stops it.
        for (DWORD i = 0; key_; ++i) {
            std::array<char16_t, 256> name{};
            DWORD length = static_cast<DWORD>(name.size());
            if (RegEnumKeyExW(key_, i, name.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            names.emplace_back(name.data(), length);
        }
        return names;
    }
    std::u16string Text(const char16_t* name) const {
        if (!key_)
            return {};
        std::array<char16_t, kValueChars> value{};
        // One character is left out of the size, so the zeroed last element always ends the
        // string. With 2048 characters, at most 4094 bytes are read.
        DWORD size = static_cast<DWORD>(value.size() * sizeof(char16_t) - sizeof(char16_t));
        DWORD type = 0;
        if (RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) != ERROR_SUCCESS)
            return {};
        return value.data();
    }

private:
    HKEY key_ = nullptr;
};

std::u16string ParentOf(std::u16string folder) {
    // Trailing backslashes are dropped first, so "C:\A\B\" gives "C:\A". A path with no backslash
    // has no parent and gives an empty string.
    while (!folder.empty() && folder.back() == u'\\')
        folder.pop_back();
    const auto slash = folder.rfind(u'\\');
    return slash == std::u16string::npos ? std::u16string() : folder.substr(0, slash);
}

// The product folder of a profile: the parent that most of its support folders share (two at
// least; the first one seen wins a tie).
std::u16string SharedParent(const std::u16string& folders) {
    std::vector<std::pair<std::u16string, int>> parents;
    std::size_t from = 0;
    // The list of folders is separated by semicolons. Empty pieces and trailing semicolons give
    // empty parents, which are skipped. Parents are compared without case.
    while (from <= folders.size()) {
        std::size_t semicolon = folders.find(u';', from);
        if (semicolon == std::u16string::npos)
            semicolon = folders.size();
        const std::u16string parent = ParentOf(folders.substr(from, semicolon - from));
        from = semicolon + 1;
        if (parent.empty())
            continue;
        auto known =
            std::find_if(parents.begin(), parents.end(), [&](const auto& p) { return EqualNoCase(p.first, parent); });
        if (known == parents.end())
            parents.emplace_back(parent, 1);
        else
            ++known->second;
    }
    std::u16string best;
    // Starting the count at 1 means a parent has to be shared by at least two folders. For
    // example, "C:\P\Support;C:\P\Fonts;D:\X" gives "C:\P" with a count of 2, while a single
    // folder gives an empty string.
    int count = 1;
    for (const auto& [parent, n] : parents) {
        if (n > count) {
            best = parent;
            count = n;
        }
    }
    return best;
}

void ReadProfileEntries(std::vector<ConfigItem>& entries) {
    // The host's release folder, AcadLocation and ProductName are read from the machine keys under
    // software\Autodesk\<product>\<release>\<language>. Each profile of the same path under the
    // current user then becomes one entry.
    const std::u16string root = u"software\\Autodesk";
    Key autodesk(HKEY_LOCAL_MACHINE, root);
    for (const std::u16string& product : autodesk.Subkeys()) {
        Key productKey(HKEY_LOCAL_MACHINE, root + u"\\" + product);
        for (const std::u16string& release : productKey.Subkeys()) {
            const std::u16string releasePath = root + u"\\" + product + u"\\" + release;
            Key releaseKey(HKEY_LOCAL_MACHINE, releasePath);
            for (const std::u16string& language : releaseKey.Subkeys()) {
                Key installation(HKEY_LOCAL_MACHINE, releasePath + u"\\" + language);
                ConfigItem host;
                host.texts[ConfigItem::kRelease] = release;
                host.texts[ConfigItem::kHostLocation] = installation.Text(u"AcadLocation");
                host.texts[ConfigItem::kHostProduct] = installation.Text(u"ProductName");
                const std::u16string profiles = releasePath + u"\\" + language + u"\\Profiles";
                Key profilesKey(HKEY_CURRENT_USER, profiles);
                for (const std::u16string& profile : profilesKey.Subkeys()) {
                    Key general(HKEY_CURRENT_USER, profiles + u"\\" + profile + u"\\General");
                    // A profile without a General key is skipped. Its product folder is the shared
                    // parent of its ACAD support path.
                    if (!general)
                        continue;
                    ConfigItem entry = host;
                    entry.texts[ConfigItem::kProfile] = profile;
                    entry.texts[ConfigItem::kFolder] = SharedParent(general.Text(u"ACAD"));
                    entries.push_back(std::move(entry));
                }
            }
        }
    }
}

void ReadProductEntries(const std::vector<ConfigItem>& profiles, std::vector<ConfigItem>& entries) {
    // Each subkey of the product's install records becomes one entry. It holds the record's
    // profile, its folder, its own registry path, and its product, falling back to the subkey name
    // when no product is set.
    const std::u16string root = u"software\\Quorvane\\install";
    Key records(HKEY_CURRENT_USER, root);
    for (const std::u16string& name : records.Subkeys()) {
        Key record(HKEY_CURRENT_USER, root + u"\\" + name);
        ConfigItem entry;
        entry.texts[ConfigItem::kProfile] = record.Text(u"configname");
        entry.texts[ConfigItem::kFolder] = record.Text(u"installfolder");
        entry.texts[ConfigItem::kRecordPath] = root + u"\\" + name;
        const std::u16string product = record.Text(u"product");
        entry.texts[ConfigItem::kProduct] = product.empty() ? name : product;
        // The host comes from the profile the record names.
        const std::u16string registerPath = record.Text(u"register");
        // The host texts come from the first profile whose name matches the record's configname,
        // ignoring case, and whose release appears as "\release\" inside the record's register
        // path. When no profile matches, those texts are left unset.
        for (const ConfigItem& profile : profiles) {
            if (EqualNoCase(profile.texts[ConfigItem::kProfile], entry.texts[ConfigItem::kProfile]) &&
                Gbk(registerPath).find("\\" + Gbk(profile.texts[ConfigItem::kRelease]) + "\\") != std::string::npos) {
                entry.texts[ConfigItem::kRelease] = profile.texts[ConfigItem::kRelease];
                entry.texts[ConfigItem::kHostLocation] = profile.texts[ConfigItem::kHostLocation];
                entry.texts[ConfigItem::kHostProduct] = profile.texts[ConfigItem::kHostProduct];
                break;
            }
        }
        entries.push_back(std::move(entry));
    }
}

// Kept when each of its three texts finds some description that it begins, or whose text is
// too short to say.
void KeepApplicable(std::vector<ConfigItem>& entries, const std::vector<CADVer>& descriptions, std::size_t cadver,
                    std::size_t product, std::size_t profile) {
    // Each of the three tests may be met by a different description. An entry is only dropped when
    // some test finds no description at all.
    auto found = [&](auto test) { return std::any_of(descriptions.begin(), descriptions.end(), test); };
    // The loop walks backwards, so erasing entry i leaves the indices still to be visited
    // unchanged.
    for (std::size_t i = entries.size(); i-- > 0;) {
        const ConfigItem& e = entries[i];
        const bool keep =
            found([&](const CADVer& d) {
                // A description whose text is shorter than the threshold accepts any entry. For
                // example, with cadver 3, a cadVersion of "R2" passes every release. An entry with
                // an empty text also passes, since the empty string begins anything.
                return d.cadVersion.size() < cadver || StartsWith(d.cadVersion, e.texts[ConfigItem::kRelease]);
            }) &&
            found([&](const CADVer& d) {
                return d.profileName.size() < profile || StartsWith(d.profileName, e.texts[ConfigItem::kProfile]);
            }) &&
            found([&](const CADVer& d) {
                return d.product.size() < product || StartsWith(d.product, e.texts[ConfigItem::kProduct]);
            });
        if (!keep)
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

}  // namespace

// The tree.

BEGIN_MESSAGE_MAP(CPatchTree, CTreeCtrl)
ON_WM_LBUTTONDOWN()
ON_WM_DESTROY()
END_MESSAGE_MAP()

// The items' objects go with the window, which the sheet destroys before this object.
void CPatchTree::OnDestroy() {
    // The objects are freed while the window's items still exist. Their data is set to 0 as they
    // go, so the destructor's later pass frees nothing twice.
    FreeItemData(nullptr);
    Default();
}

CPatchTree::~CPatchTree() {
    // The destructor only frees when a window still exists, since GetItemData needs live items.
    if (m_hWnd && ::IsWindow(m_hWnd))
        FreeItemData(nullptr);
}

void CPatchTree::FreeItemData(HTREEITEM item) {
    const HTREEITEM start = item ? item : GetRootItem();
    auto free = [&](HTREEITEM node) {
        const DWORD_PTR data = GetItemData(node);
        // Only data above kFirstObjectData is deleted, and it is zeroed straight away, so calling
        // this twice over the same items is harmless.
        if (data > kFirstObjectData) {
            delete reinterpret_cast<ConfigItem*>(data);
            SetItemData(node, 0);
        }
    };
    // Depth first over the subtree (over every root when item is null).
    auto walk = [&](auto& self, HTREEITEM node) -> void {
        for (HTREEITEM child = GetChildItem(node); child; child = GetNextSiblingItem(child))
            self(self, child);
        free(node);
    };
    if (item) {
        walk(walk, start);
        return;
    }
    for (HTREEITEM root = start; root; root = GetNextSiblingItem(root))
        walk(walk, root);
}

void CPatchTree::DeleteItemAndData(HTREEITEM item) {
    FreeItemData(item);
    DeleteItem(item);
}

void CPatchTree::DeleteAllItemsAndData() {
    FreeItemData(nullptr);
    DeleteAllItems();
}

void CPatchTree::Fill() {
    // Refilling drops every earlier item together with its object, and both lists are read afresh
    // from the registry and "setup.xml".
    DeleteAllItemsAndData();
    profileEntries.clear();
    productEntries.clear();
    ReadProfileEntries(profileEntries);
    ReadProductEntries(profileEntries, productEntries);
    LoadSetupXml();
    descriptions = g_packageProfiles;
    // The arguments are the thresholds for cadVersion, product and profile name, in that order. A
    // product's name must be 3 characters or longer to be held against a product entry, but only 2
    // for a profile entry.
    KeepApplicable(profileEntries, descriptions, 3, 2, 2);
    KeepApplicable(productEntries, descriptions, 3, 3, 2);

    const HTREEITEM root = InsertItem("setup list");
    auto add = [&](HTREEITEM parent, const ConfigItem& entry, const std::u16string& label, bool checked) {
        const HTREEITEM item = InsertItem(Gbk(label).c_str(), parent);
        // Each leaf owns a heap copy of its entry, which FreeItemData deletes. Profiles start
        // unchecked and installed copies checked.
        SetItemData(item, reinterpret_cast<DWORD_PTR>(new ConfigItem(entry)));
        SetCheck(item, checked ? TRUE : FALSE);
    };
    if (!profileEntries.empty()) {
        const HTREEITEM group = InsertItem("AutoCAD configs", root);
        for (const ConfigItem& e : profileEntries)
            add(group, e, e.texts[ConfigItem::kProfile] + u" (" + e.texts[ConfigItem::kHostProduct] + u")", false);
        Expand(group, TVE_EXPAND);
    }
    if (!productEntries.empty()) {
        const HTREEITEM group = InsertItem("Product of Dero", root);
        for (const ConfigItem& e : productEntries)
            add(group, e, e.texts[ConfigItem::kProduct] + u" (" + e.texts[ConfigItem::kFolder] + u")", true);
        Expand(group, TVE_EXPAND);
    }
    Expand(root, TVE_EXPAND);
}

void CPatchTree::OnLButtonDown(UINT, CPoint point) {
    UINT flags = 0;
    const HTREEITEM item = HitTest(point, &flags);
    // Checking an item checks everything below it too.
    if (item && flags == TVHT_ONITEMSTATEICON && !GetCheck(item)) {
        auto walk = [&](auto& self, HTREEITEM node) -> void {
            for (HTREEITEM child = GetChildItem(node); child; child = GetNextSiblingItem(child)) {
                SetCheck(child, TRUE);
                self(self, child);
            }
        };
        walk(walk, item);
    }
    // Default lets the control toggle the clicked item's own check box after its subtree has been
    // checked.
    Default();
}

int CollectCheckedTargets(CPatchTree& tree, std::vector<ConfigItem>& targets) {
    targets.clear();
    // Walked pre-order over every root, so targets keep the tree's order: profiles before
    // installed copies. Group items carry no object and are never collected.
    auto walk = [&](auto& self, HTREEITEM node) -> void {
        const DWORD_PTR data = tree.GetItemData(node);
        if (data > kFirstObjectData && tree.GetCheck(node))
            targets.push_back(*reinterpret_cast<ConfigItem*>(data));
        for (HTREEITEM child = tree.GetChildItem(node); child; child = tree.GetNextSiblingItem(child))
            self(self, child);
    };
    for (HTREEITEM root = tree.GetRootItem(); root; root = tree.GetNextSiblingItem(root))
        walk(walk, root);
    // One folder is patched once.
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // For each target, later ones with the same folder, compared without case, are erased, so
        // the first in tree order is kept. Two entries with empty folders also count as the same.
        for (std::size_t j = targets.size(); j-- > i + 1;)
            if (EqualNoCase(targets[j].texts[ConfigItem::kFolder], targets[i].texts[ConfigItem::kFolder]))
                targets.erase(targets.begin() + static_cast<std::ptrdiff_t>(j));
    }
    return static_cast<int>(targets.size());
}

std::vector<CADVer> MatchPatchTargets(std::vector<CADVer>& descriptions, std::vector<ConfigItem>& targets) {
    std::vector<CADVer> matched;
    auto fits = [](int pass, const CADVer& d, const ConfigItem& t) {
        const auto& x = t.texts;
        switch (pass) {
            case 1:
                // Pass 1 needs all three texts of the target to begin the description's: product,
                // release and profile. It only considers descriptions with a cadVersion and
                // product longer than 2 characters and a profile name longer than 1.
                return d.cadVersion.size() > 2 && d.profileName.size() > 1 && d.product.size() > 2 &&
                       Begins(x[ConfigItem::kProduct], d.product) && Begins(x[ConfigItem::kRelease], d.cadVersion) &&
                       Begins(x[ConfigItem::kProfile], d.profileName);
            case 2:
                return d.cadVersion.size() > 2 && d.product.size() > 2 && Begins(x[ConfigItem::kProduct], d.product) &&
                       Begins(x[ConfigItem::kRelease], d.cadVersion);
            case 3:
                return d.cadVersion.size() > 2 && d.profileName.size() > 1 &&
                       Begins(x[ConfigItem::kRelease], d.cadVersion) && Begins(x[ConfigItem::kProfile], d.profileName);
            case 4:
                return d.profileName.size() > 1 && d.product.size() > 2 && Begins(x[ConfigItem::kProduct], d.product) &&
                       Begins(x[ConfigItem::kProfile], d.profileName);
            default: {
                // Pass 5 compares products over the shorter length, so either may extend the
                // other: "Dero" and "DeroCAD" match both ways. Release and profile only have to
                // agree when both sides have them. An empty product never matches.
                const std::size_t n = std::min(d.product.size(), x[ConfigItem::kProduct].size());
                if (n == 0 || !EqualNoCase(std::u16string_view(d.product).substr(0, n),
                                           std::u16string_view(x[ConfigItem::kProduct]).substr(0, n)))
                    return false;
                if (!d.cadVersion.empty() && !x[ConfigItem::kRelease].empty() &&
                    !StartsWith(d.cadVersion, x[ConfigItem::kRelease]))
                    return false;
                if (!d.profileName.empty() && !x[ConfigItem::kProfile].empty() &&
                    !StartsWith(d.profileName, x[ConfigItem::kProfile]))
                    return false;
                return true;
            }
        }
    };
    for (int pass = 1; pass <= 5; ++pass) {
        // Within a pass, descriptions are tried from last to first, and each takes the first
        // remaining target that fits. Both are then erased and the loop moves to the next
        // description, so counting down keeps index i valid.
        for (std::size_t i = descriptions.size(); i-- > 0;) {
            for (std::size_t j = 0; j < targets.size(); ++j) {
                if (!fits(pass, descriptions[i], targets[j]))
                    continue;
                CADVer copy = descriptions[i];
                // The description's copy takes the target's folder and install-record path, which
                // is where the engine patches.
                copy.installFolder = targets[j].texts[ConfigItem::kFolder];
                copy.recordPath = targets[j].texts[ConfigItem::kRecordPath];
                matched.push_back(std::move(copy));
                targets.erase(targets.begin() + static_cast<std::ptrdiff_t>(j));
                descriptions.erase(descriptions.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
    }
    return matched;
}

}  // namespace Setup

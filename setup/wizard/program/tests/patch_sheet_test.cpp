// The patch wizard's choice of targets: which profiles and installed copies the tree offers,
// the checked targets with each folder once, and the matching of the patch's descriptions.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/text/encoding.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/window_api.h"
#include "platform/win/reg_store.h"
#include "platform/win/root.h"
#include "setup/engine/install_state.h"
#include "setup/program/patch_sheet.h"
#include "testing/files.h"
#include "testing/temp_folder.h"

namespace {

using dero::testing::WriteFile;

// Registry text imported under the test root. It holds one CAD release with its install location
// and two profiles of that release: Plain, whose support path has only the CAD's own folder, and
// Dero, whose support folders lie under C:\\Dero. It also holds an install record for Dero Pelgar
// that names the Dero profile's key.
const char kMachine[] = R"(Windows Registry Editor Version 5.00

[HKEY_LOCAL_MACHINE\Software\Autodesk\AutoCAD\R18.0\ACAD-8001:804]
"AcadLocation"="C:\\Program Files\\AutoCAD 2010"
"ProductName"="AutoCAD 2010"

[HKEY_CURRENT_USER\Software\Autodesk\AutoCAD\R18.0\ACAD-8001:804\Profiles\Plain\General]
"ACAD"="C:\\Program Files\\AutoCAD 2010\\support"

[HKEY_CURRENT_USER\Software\Autodesk\AutoCAD\R18.0\ACAD-8001:804\Profiles\Dero\General]
"ACAD"="C:\\Dero\\support;C:\\Dero\\fonts;C:\\Program Files\\AutoCAD 2010\\support"

[HKEY_CURRENT_USER\Software\Quorvane\install\Dero Pelgar]
"configname"="Dero"
"installfolder"="C:\\Dero"
"register"="Software\\Autodesk\\AutoCAD\\R18.0\\ACAD-8001:804\\Profiles\\Dero"
)";

// Builds a setup.xml in mode 1 with one profile description; its product, profile name and CAD
// product agree with the registry, and cadver is the only part the tests vary.
std::string Xml(const std::string& cadver) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Root backcolor=\"1\" backimage=\"x\" totalsize=\"1\" "
           "useheader=\"0\" "
           "usebackground=\"0\" mode=\"1\">\n<profile cadproduct=\"AutoCAD 2010\" cadver=\"" +
           cadver +
           "\" product=\"Dero Pelgar\" profilename=\"Dero\" picture=\"1\" company=\"Q\" title=\"T\" filenum=\"2\" "
           "deroico=\"d.ico\" source=\"acad2010\"/>\n</Root>\n";
}

// Each test gets its own root folder, so the registry import and the files written land there and
// vanish with it; TearDown clears the globals and the tree data that SetUp and Fill left behind.
class PatchTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test writes the program folder C:\\Setup as c/Setup under this root, so drive
        // letters map to folders of the root.
        platform::win::SetRoot(folder_.path());
        std::string error;
        ASSERT_TRUE(platform::win::ImportRegText(kMachine, &error)) << error;
        Setup::g_programFolder = u"C:\\Setup";
        // Makes a hidden popup parent for a tree view with check boxes, which tree_ takes over by
        // subclassing.
        parent_ = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
        HWND tree = CreateWindowExA(0, WC_TREEVIEWA, "", WS_CHILD | WS_VISIBLE | TVS_CHECKBOXES, 0, 0, 300, 300,
                                    parent_, nullptr, nullptr, nullptr);
        tree_.SubclassWindow(tree);
    }
    void TearDown() override {
        tree_.DeleteAllItemsAndData();
        DestroyWindow(parent_);
        Setup::g_programFolder.clear();
        Setup::g_packageProfiles.clear();
        platform::win::SetRoot("");
    }
    // Lists the tree depth first, indenting two spaces per level; only items whose data is above
    // 0xFFFF get a check mark, and in the expected lists those are the profile and product rows,
    // not the headings.
    std::vector<std::string> Items() {
        std::vector<std::string> items;
        // The lambda receives itself as an argument to recurse, since a lambda cannot name itself.
        auto walk = [&](auto& self, HTREEITEM node, int depth) -> void {
            std::string text(static_cast<std::size_t>(depth) * 2, ' ');
            text += tree_.GetItemText(node).str();
            if (tree_.GetItemData(node) > 0xFFFF)
                text += tree_.GetCheck(node) ? " [x]" : " [ ]";
            items.push_back(text);
            for (HTREEITEM c = tree_.GetChildItem(node); c; c = tree_.GetNextSiblingItem(c))
                self(self, c, depth + 1);
        };
        for (HTREEITEM root = tree_.GetRootItem(); root; root = tree_.GetNextSiblingItem(root))
            walk(walk, root, 0);
        return items;
    }
    dero::testing::TempFolder folder_{"patch-tree"};
    HWND parent_ = nullptr;
    Setup::CPatchTree tree_;
};

TEST_F(PatchTreeTest, OffersTheProfilesAndCopiesThePatchAppliesTo) {
    // Without a version text the patch applies to every release: its profile is offered too.
    WriteFile(folder_.path() + "/c/Setup/setup.xml", Xml(""));
    tree_.Fill();
    // The Plain profile, whose support path holds only the CAD's own folder, is not offered; the
    // installed copy starts checked and the profile unchecked.
    EXPECT_EQ(Items(), (std::vector<std::string>{"setup list", "  AutoCAD configs", "    Dero (AutoCAD 2010) [ ]",
                                                 "  Product of Dero", "    Dero Pelgar (C:\\Dero) [x]"}));
    ASSERT_EQ(tree_.profileEntries.size(), 1u);
    EXPECT_EQ(tree_.profileEntries[0].texts[Setup::ConfigItem::kFolder], u"C:\\Dero")
        << "the folder its support folders share";
    ASSERT_EQ(tree_.productEntries.size(), 1u);
    EXPECT_EQ(tree_.productEntries[0].texts[Setup::ConfigItem::kRelease], u"R18.0")
        << "completed from the profile the record names";

    // Both checked: the one folder is patched once.
    HTREEITEM profile = tree_.GetChildItem(tree_.GetChildItem(tree_.GetRootItem()));
    tree_.SetCheck(profile, TRUE);
    std::vector<Setup::ConfigItem> targets;
    // Profile and copy share C:\\Dero, so two checked rows give one target.
    EXPECT_EQ(Setup::CollectCheckedTargets(tree_, targets), 1);
    EXPECT_EQ(targets[0].texts[Setup::ConfigItem::kProduct], u"") << "the first checked, depth first";

    // Another release's patch leaves the profile out.
    WriteFile(folder_.path() + "/c/Setup/setup.xml", Xml("R19.0"));
    tree_.Fill();
    EXPECT_EQ(Items(), (std::vector<std::string>{"setup list"}));
    // targets is reused here, and the call reports 0 for the empty tree.
    EXPECT_EQ(Setup::CollectCheckedTargets(tree_, targets), 0);
}

TEST(PatchMatching, ExactDescriptionsFirstThenLooserOnes) {
    auto description = [](std::u16string cadver, std::u16string profile, std::u16string product) {
        Setup::CADVer d;
        d.cadVersion = std::move(cadver);
        d.profileName = std::move(profile);
        d.product = std::move(product);
        return d;
    };
    auto target = [](std::u16string release, std::u16string profile, std::u16string folder, std::u16string product) {
        Setup::ConfigItem t;
        t.texts[Setup::ConfigItem::kRelease] = std::move(release);
        t.texts[Setup::ConfigItem::kProfile] = std::move(profile);
        t.texts[Setup::ConfigItem::kFolder] = std::move(folder);
        t.texts[Setup::ConfigItem::kRecordPath] = u"record";
        t.texts[Setup::ConfigItem::kProduct] = std::move(product);
        return t;
    };
    // The first description matches the second target exactly. The second has no release or
    // profile and matches the first target by product, comparing the 8 characters of "Dero Map"
    // with the start of "Dero Map 2". The third fits no target.
    std::vector<Setup::CADVer> descriptions = {description(u"R18.0", u"Dero", u"Dero Pelgar"),
                                               description(u"", u"", u"Dero Map"),
                                               description(u"R17.2", u"Dero", u"Dero Pelgar")};
    std::vector<Setup::ConfigItem> targets = {target(u"", u"", u"C:\\Map", u"Dero Map 2"),
                                              target(u"R18.0", u"Dero", u"C:\\Dero", u"Dero Pelgar"),
                                              target(u"R16.2", u"Old", u"C:\\Old", u"Dero Pelgar")};
    // Matched descriptions and targets are taken out of both vectors, as the two size checks below
    // show.
    const auto matched = Setup::MatchPatchTargets(descriptions, targets);
    ASSERT_EQ(matched.size(), 2u);
    // The record path carries over from the target into the match.
    EXPECT_EQ(matched[0].installFolder, u"C:\\Dero");
    EXPECT_EQ(matched[0].cadVersion, u"R18.0");
    EXPECT_EQ(matched[0].recordPath, u"record");
    EXPECT_EQ(matched[1].installFolder, u"C:\\Map") << "product over the shorter length";
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0].texts[Setup::ConfigItem::kFolder], u"C:\\Old") << "another release and profile is not patched";
    ASSERT_EQ(descriptions.size(), 1u);
}

}  // namespace

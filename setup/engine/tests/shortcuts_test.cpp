// Desktop, start-menu and Quick Launch shortcuts made with the shell's link object and special
// folders, read back from the link files.
#include "setup/engine/shortcuts.h"

#include <algorithm>

#include "engine_fixture.h"
#include "platform/win/machine.h"
#include "platform/win/registry.h"
#include "platform/win/shell_link.h"
#include "setup/engine/install_engine.h"
#include "setup/engine/installed_products.h"

namespace {

using dero::testing::ReadFile;
using dero::testing::WriteFile;
using enginetest::EngineTest;
namespace fs = std::filesystem;

// These are the folder paths the test environment reports for the desktop, the start-menu programs
// folder and Quick Launch.
constexpr char16_t kDesktop[] = u"C:\\Users\\Administrator\\Desktop";
constexpr char16_t kPrograms[] =
    u"C:\\Users\\Administrator\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs";
constexpr char16_t kQuickLaunch[] =
    u"C:\\Users\\Administrator\\AppData\\Roaming\\Microsoft\\Internet Explorer\\Quick Launch";

// What a link file holds, as the shell reads it; a missing or unreadable file gives "<none>".
struct LinkFields {
    // Only the target has a marker default, so a link that could not be read never compares equal
    // to a real one.
    std::u16string target = u"<none>", arguments, folder, icon, description;
    int iconIndex = -1;
    bool operator==(const LinkFields&) const = default;
};

// Lets gtest print both sides of a mismatch. Each UTF-16 unit is narrowed to a char, so non-ASCII
// text prints garbled.
std::ostream& operator<<(std::ostream& out, const LinkFields& l) {
    const auto text = [](const std::u16string& s) { return std::string(s.begin(), s.end()); };
    return out << text(l.target) << "|" << text(l.arguments) << "|" << text(l.folder) << "|" << text(l.icon) << ","
               << l.iconIndex << "|" << text(l.description);
}

LinkFields ReadLink(const std::u16string& path) {
    LinkFields fields;
    // COM is initialised and released within each call, so ReadLink works on any thread the test
    // uses.
    CoInitialize(nullptr);
    IShellLinkW* link = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link)))) {
        IPersistFile* file = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
            SUCCEEDED(file->Load(path.c_str(), STGM_READ))) {
            // One buffer serves every getter in turn, each one overwriting the last; the icon
            // index is written straight into the fields.
            WCHAR text[MAX_PATH] = {};
            link->GetPath(text, MAX_PATH, nullptr, 0);
            fields.target = text;
            link->GetArguments(text, MAX_PATH);
            fields.arguments = text;
            link->GetWorkingDirectory(text, MAX_PATH);
            fields.folder = text;
            link->GetIconLocation(text, MAX_PATH, &fields.iconIndex);
            fields.icon = text;
            link->GetDescription(text, MAX_PATH);
            fields.description = text;
        }
        // If QueryInterface failed, file is still null; if only Load failed, the interface must
        // still be released.
        if (file)
            file->Release();
        link->Release();
    }
    CoUninitialize();
    return fields;
}

// A link of our own at a path, standing for what the user had before the install.
void SaveLink(const std::u16string& path, const std::u16string& target) {
    CoInitialize(nullptr);
    IShellLinkW* link = nullptr;
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                           reinterpret_cast<void**>(&link))));
    // Only the path is set, so this link differs from any link the engine makes.
    link->SetPath(target.c_str());
    IPersistFile* file = nullptr;
    ASSERT_TRUE(SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))));
    // TRUE makes the saved file the link's current file.
    EXPECT_EQ(file->Save(path.c_str(), TRUE), S_OK);
    file->Release();
    link->Release();
    CoUninitialize();
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (fs::exists(folder))
        for (const auto& e : fs::directory_iterator(folder))
            names.push_back(e.path().filename().string());
    // Sorting makes the comparison independent of the order the directory is listed in; a missing
    // folder gives an empty list.
    std::sort(names.begin(), names.end());
    return names;
}

class ShortcutsTest : public EngineTest {
protected:
    // A host install: the link starts the host from its folder with the profile name. The version,
    // "Dero 9", names the link file.
    static Setup::CADVer HostInstall() {
        Setup::CADVer d;
        d.cadFolder = u"C:\\Program Files\\ZWCAD 2008";
        d.cadRegistryKey = u"Software\\ZWSoft\\ZWCAD\\2008\\zh-CN";
        d.cadProduct = u"zwcad 2008";
        d.installFolder = u"C:\\Dero";
        d.profileName = u"Dero";
        d.product = u"Dero Pelgar";
        d.iconFile = u"dero.ico";
        d.version = u"Dero 9";
        return d;
    }
    std::u16string Value(HKEY hive, const std::u16string& key, const char16_t* name) {
        HKEY open;
        if (RegOpenKeyExW(hive, key.c_str(), 0, KEY_READ, &open) != ERROR_SUCCESS)
            return u"<no key>";
        char16_t buffer[512] = {};
        // The buffer holds 1024 bytes but the query may fill only 1022, so the zeroed last unit
        // always ends the string.
        DWORD size = sizeof buffer - 2;
        const LONG result = RegQueryValueExW(open, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
        RegCloseKey(open);
        // "<no key>" and "<missing>" tell an absent key and an absent value apart from an empty
        // value.
        return result == ERROR_SUCCESS ? std::u16string(buffer) : u"<missing>";
    }
    static std::u16string Entry(const char16_t* product) {
        return std::u16string(Setup::kUninstallRoot) + u"\\" + product;
    }
    std::string DesktopFolder() const { return C("Users/Administrator/Desktop"); }
};

TEST_F(ShortcutsTest, HostInstallLinksTheHostWithTheProfileAndRecordsTheLinks) {
    const std::u16string desktopLink = std::u16string(kDesktop) + u"\\Dero 9.lnk";
    fs::create_directories(DesktopFolder());
    // The pre-existing link points at a different program so that replacing it can be seen.
    SaveLink(desktopLink, u"C:\\Old\\old.exe");
    Setup::InstallEngine engine;
    engine.description = HostInstall();
    // The record comes first, then the uninstall entry, then the links, so only the record can
    // hold the link paths.
    engine.WriteInstallRecord(true);
    engine.WriteUninstallEntry();
    engine.CreateShortcuts();

    LinkFields host;
    host.target = u"C:\\Program Files\\ZWCAD 2008\\ZWCAD.EXE";
    // The arguments carry "/p" and the profile name; the working folder is the install folder's
    // system subfolder, and the icon is the install folder's icon file at index 0.
    host.arguments = u"/p Dero /nologo acad.dwt";
    host.folder = u"C:\\Dero\\system";
    host.icon = u"C:\\Dero\\dero.ico";
    host.iconIndex = 0;
    EXPECT_EQ(ReadLink(desktopLink), host);
    const std::u16string startLink = std::u16string(kPrograms) + u"\\Dero 地籍测绘系统\\Dero 9.lnk";
    LinkFields start = host;
    start.description = u"Dero Pelgar";
    // Only the start-menu link carries the product as its description.
    EXPECT_EQ(ReadLink(startLink), start);

    // The old desktop link was replaced: one link, no backup beside it, nothing left in the
    // temporary folder; the shell was told.
    EXPECT_EQ(FilesIn(DesktopFolder()), std::vector<std::string>{"Dero 9.lnk"});
    EXPECT_TRUE(FilesIn(C("Temp")).empty());
    const std::vector<std::u16string> events = platform::win::ReadEvents();
    // The platform's event log must hold a shell notification that names the desktop link.
    EXPECT_NE(std::find(events.begin(), events.end(), u"notify 0x7FFFFFFF 0x1005 \"" + desktopLink + u"\""),
              events.end());

    // The entry was written before the links, the record after them.
    const std::u16string record = u"software\\quorvane\\install\\Dero Pelgar";
    EXPECT_EQ(Value(HKEY_CURRENT_USER, record, u"shortcut"), desktopLink);
    EXPECT_EQ(Value(HKEY_CURRENT_USER, record, u"startmenu"), startLink);
    // The uninstall entry existed before any link, so its values are empty.
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, Entry(u"Dero Pelgar"), u"shortcut"), u"");
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, Entry(u"Dero Pelgar"), u"startmenu"), u"");

    // Quick Launch gets a copy, recorded in both places.
    ASSERT_TRUE(Setup::AddQuickLaunchShortcut(engine.description));
    const std::u16string quick = std::u16string(kQuickLaunch) + u"\\Dero 9.lnk";
    EXPECT_EQ(ReadLink(quick), host);
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, Entry(u"Dero Pelgar"), u"quicklaunch"), quick);
    EXPECT_EQ(Value(HKEY_CURRENT_USER, record, u"quicklaunch"), quick);

    // An AutoCAD host is started through acad.exe.
    Setup::g_desktopShortcutPath.clear();
    engine.description.cadProduct = u"AutoCAD 2005";
    engine.CreateShortcuts();
    EXPECT_EQ(ReadLink(desktopLink).target, u"C:\\Program Files\\ZWCAD 2008\\acad.exe");
    EXPECT_EQ(FilesIn(DesktopFolder()), std::vector<std::string>{"Dero 9.lnk"});
}

TEST_F(ShortcutsTest, StandaloneProgramIsLinkedDirectly) {
    Setup::InstallEngine engine;
    engine.description = HostInstall();
    engine.description.product = u"Dero Mapper";
    engine.description.profileName.clear();
    engine.description.installFolder = u"C:\\Mapper";
    engine.description.relatedFile = u"mapper.exe";
    engine.description.cadProduct = u"ZWCAD";
    // The program file must exist for the standalone link to point at it.
    WriteFile(C("Mapper/mapper.exe"), "program");
    // With the default argument the record goes under Software\product, and the other record key
    // is never created.
    engine.WriteInstallRecord();
    engine.CreateShortcuts();
    LinkFields program;
    program.target = u"C:\\Mapper\\mapper.exe";
    program.folder = u"C:\\Mapper";
    program.icon = u"C:\\Mapper\\dero.ico";
    program.iconIndex = 0;
    const std::u16string desktopLink = std::u16string(kDesktop) + u"\\Dero 9.lnk";
    // The link has no arguments, and its working folder is the install folder itself, not the
    // system subfolder.
    EXPECT_EQ(ReadLink(desktopLink), program);
    program.description = u"Dero Mapper";
    EXPECT_EQ(ReadLink(std::u16string(kPrograms) + u"\\Dero Mapper\\Dero 9.lnk"), program);
    EXPECT_EQ(Value(HKEY_CURRENT_USER, u"Software\\Dero Mapper", u"shortcut"), desktopLink);
    EXPECT_EQ(Value(HKEY_CURRENT_USER, u"software\\quorvane\\install\\Dero Mapper", u"shortcut"), u"<no key>");

    // A product file name that is empty names no program: the host is linked, not the folder.
    engine.description.relatedFile.clear();
    engine.description.profileName = u"P";
    // An empty related file falls back to the host link, which now carries the new profile name
    // "P".
    engine.CreateShortcuts();
    const LinkFields host = ReadLink(desktopLink);
    EXPECT_EQ(host.target, u"C:\\Program Files\\ZWCAD 2008\\ZWCAD.EXE");
    EXPECT_EQ(host.arguments, u"/p P /nologo acad.dwt");
}

TEST_F(ShortcutsTest, FailuresLeaveEmptyPathsAndKeepTheOldLink) {
    // The old desktop file is plain text, so if it is unchanged, no link was written over it.
    WriteFile(DesktopFolder() + "/Dero 9.lnk", "an older link");
    Setup::InstallEngine engine;
    engine.description = HostInstall();

    // No link can be saved: the old desktop link stays, nothing is recorded as made.
    {
        // The fault applies only inside this scope: every write to a .lnk file fails.
        platform::win::ScopedFaults faults;
        platform::win::InjectFault(platform::win::FaultKind::Write, u"*.lnk");
        engine.CreateShortcuts();
    }
    EXPECT_EQ(ReadFile(DesktopFolder() + "/Dero 9.lnk"), "an older link");
    EXPECT_EQ(Setup::g_desktopShortcutPath, u"");
    EXPECT_EQ(Setup::g_startMenuShortcutPath, u"");
    const std::u16string record = u"software\\quorvane\\install\\Dero Pelgar";
    // The record values exist but are empty, because neither link was made.
    EXPECT_EQ(Value(HKEY_CURRENT_USER, record, u"shortcut"), u"");
    EXPECT_EQ(Value(HKEY_CURRENT_USER, record, u"startmenu"), u"");
    // With no desktop link path recorded, the Quick Launch copy returns false and leaves its
    // folder empty.
    EXPECT_FALSE(Setup::AddQuickLaunchShortcut(engine.description));
    EXPECT_TRUE(FilesIn(C("Users/Administrator/AppData/Roaming/Microsoft/Internet Explorer/Quick Launch")).empty());

    // No programs folder in the registry: the desktop link alone.
    RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders");
    engine.CreateShortcuts();
    EXPECT_EQ(Setup::g_desktopShortcutPath, std::u16string(kDesktop) + u"\\Dero 9.lnk");
    EXPECT_EQ(Setup::g_startMenuShortcutPath, u"");

    // No product name: nothing made, nothing recorded.
    Setup::g_desktopShortcutPath.clear();
    // After the recorded desktop path is cleared, the Quick Launch copy fails again.
    EXPECT_FALSE(Setup::AddQuickLaunchShortcut(engine.description));
    engine.description.product.clear();
    engine.CreateShortcuts();
    EXPECT_EQ(Setup::g_desktopShortcutPath, u"");
    HKEY key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"software\\quorvane\\install", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD subkeys = 0, values = 0;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                     nullptr);
    RegCloseKey(key);
    // The install key keeps only the earlier product's subkey and gains no values, so nothing was
    // recorded for the empty product name.
    EXPECT_EQ(subkeys, 1u);
    EXPECT_EQ(values, 0u);
}

}  // namespace

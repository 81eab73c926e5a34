/*
 * Rewrites the host CAD's per-user profile registry so the host starts with this package's
 * folders, menus and templates, then writes the install record. EditAcadProfiles recreates the
 * named profile as a copy of the host's unnamed or first profile. It prepends the installed
 * subfolders to the support path, points the template, workspace, palette and menu values at the
 * system folder, saves the replaced values under PreConfig and makes the profile current.
 * EditZwcadProfiles copies the host's Default profile the same way and retargets its config, menus
 * and support path. Both read the description that host detection filled.
 */
#include <vector>

#include "engine_support.h"
#include "platform/text/format.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_api.h"
#include "platform/win/files.h"
#include "platform/win/registry.h"
#include "setup/engine/install_engine.h"
#include "setup/engine/install_state.h"
#include "setup/engine/registry_trees.h"

namespace Setup {
namespace {

using detail::EqualNoCase;
using detail::RegKey;

// Text values keep the type they had; a value that was missing (or not text) becomes REG_SZ.
struct OldText {
    std::u16string text;
    DWORD type = REG_SZ;
};

// If the read fails, old is reset, so any partly filled text or type is discarded and the type is
// REG_SZ again.
OldText ReadOld(const RegKey& key, std::u16string_view name) {
    OldText old;
    if (!key.QueryText(name, &old.text, &old.type))
        old = OldText{};
    return old;
}

// Every folder directly below folder, each as its full path followed by ";".
std::u16string SubfolderPaths(const std::u16string& folder) {
    // For folder "C:\P" holding folders "a" and "b", this yields "C:\P\a;C:\P\b;".
    std::u16string paths;
    detail::FindHandle find(folder + u"\\*");
    std::u16string name;
    DWORD attributes = 0;
    while (find.Next(&name, &attributes))
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            paths += folder + u"\\" + name + u";";
    return paths;
}

// The host's unnamed profile when there is one, else its first.
std::u16string SourceProfile(const RegKey& profiles) {
    const int count = profiles.SubkeyCount();
    for (int i = 0; i < count; ++i) {
        const std::u16string name = profiles.SubkeyName(static_cast<DWORD>(i));
        // The first name is matched ignoring case and the second exactly. If neither exists, the
        // fallback is subkey 0, which the caller only asks for after counting at least one
        // profile.
        if (EqualNoCase(name, u"<<Unnamed Profile>>") || name == u"<<未命名配置>>")
            return name;
    }
    return profiles.SubkeyName(0);
}

}  // namespace

std::u16string InstallEngine::FormatVersionLabel() const {
    // Release 18 gives "Dero9.0 FOR CAD2010"; release 17 or below gives empty text, and
    // EditAcadProfiles then leaves WSCURRENT alone.
    const int release = detail::MajorRelease(description.cadVersion);
    return release > 17 ? platform::text::Format(u"Dero9.0 FOR CAD%d", release + 1992) : std::u16string();
}

void InstallEngine::EditAcadProfiles() {
    const CADVer& d = description;
    // A standalone product has no host profile to edit, so only the record is written.
    if (d.HasCustomSystemFolder()) {
        WriteInstallRecord();
        return;
    }
    // An empty name would make the whole Profiles key the product's profile.
    if (d.profileName.empty())
        return;
    RegKey profiles;
    if (!profiles.Open(HKEY_CURRENT_USER, d.cadRegistryKey + u"\\Profiles", KEY_READ | KEY_WRITE))
        return;
    const int count = profiles.SubkeyCount();
    if (count == 0)
        return;
    // With several profiles, an earlier profile of this name is removed so the copy starts fresh.
    // With only one, nothing is deleted and that one stays as the source.
    if (count > 1)
        DeleteRegistryTree(profiles.get(), d.profileName);

    // The source is chosen after the deletion, so it is never the profile that was just removed.
    const std::u16string source = SourceProfile(profiles);
    RegKey profile, from;
    if (!profile.Create(profiles.get(), d.profileName, KEY_READ | KEY_WRITE))
        return;
    if (from.Open(profiles.get(), source, KEY_READ))
        CopyRegistryTree(from.get(), profile.get());
    from.Close();

    const std::u16string systemFolder = d.GetSystemFolder();
    OldText supportPath, palettePath, menuFile;
    {
        RegKey general;
        if (general.Create(profile.get(), u"General", KEY_READ | KEY_WRITE)) {
            supportPath = ReadOld(general, u"ACAD");
            // The old value's type is kept, for example REG_EXPAND_SZ. An old "C:\H\support;" with
            // an installed folder "C:\P" holding "bin" becomes "C:\P\bin;C:\H\support;".
            general.SetString(u"ACAD", SubfolderPaths(d.installFolder) + supportPath.text, supportPath.type);
            general.SetDword(u"UseStartUpDialog", 0);
            general.SetDword(u"NoStartUpDialog", 1);
            general.SetDword(u"ScreenMenu", 0);
            const std::u16string workspace = FormatVersionLabel();
            if (!workspace.empty())
                general.SetString(u"WSCURRENT", workspace);
            general.SetString(u"TemplatePath", systemFolder);
            // For releases above 17, ProfileStorage points at the system folder's Profile.aws even
            // when the file is missing; the user is only warned.
            if (detail::MajorRelease(d.cadVersion) > 17) {
                const std::u16string storage = systemFolder + u"\\Profile.aws";
                if (!detail::IsFile(storage)) {
                    const std::u16string text = u"Profile.aws is not finded in " + d.installFolder +
                                                u"\\system, Please reset current workspace";
                    MessageBoxW(nullptr, text.c_str(), g_wizardTitle.c_str(), MB_OK | MB_ICONEXCLAMATION);
                }
                general.SetString(u"ProfileStorage", storage);
            }
            palettePath = ReadOld(general, u"ToolPalettePath");
            const std::u16string palette = systemFolder + u"\\Palette";
            // The palette path changes only when that folder exists, but PreConfig still records
            // the old value.
            if (detail::IsFolder(palette))
                general.SetString(u"ToolPalettePath", palette, palettePath.type);
            RegKey options;
            if (options.Create(general.get(), u"FullScreen\\Options", KEY_WRITE)) {
                options.SetDword(u"LastState", 0);
                options.SetDword(u"StatusBarOn", 0);
            }
        }
    }

    // The current profile name is read here, before Profiles' default value is set to this
    // profile, so PreConfig can keep it.
    const std::u16string currentProfile = ReadOld(profiles, u"").text;
    {
        RegKey window;
        // Open, not Create: the background is set only when the key already exists.
        if (window.Open(profile.get(), u"Drawing Window", KEY_WRITE))
            window.SetDword(u"Background", 0);
    }
    {
        RegKey configuration;
        if (configuration.Create(profile.get(), u"General Configuration", KEY_READ | KEY_WRITE)) {
            menuFile = ReadOld(configuration, u"MenuFile");
            configuration.SetString(u"MenuFile", systemFolder + u"\\acad", menuFile.type);
        }
    }
    {
        RegKey menus;
        if (menus.Create(profile.get(), u"Menus", KEY_READ | KEY_WRITE)) {
            // Group1 is removed, and Pop1 to Pop14 are set to "Dero pop1" to "Dero pop14".
            RegDeleteValueW(menus.get(), u"Group1");
            for (int n = 1; n <= 14; ++n)
                menus.SetString(platform::text::Format(u"Pop%d", n), platform::text::Format(u"Dero pop%d", n));
        }
    }
    profile.SetString(u"GUID", d.guid);
    {
        RegKey previous;
        if (previous.Create(profile.get(), u"PreConfig", KEY_WRITE)) {
            // A value that was missing before the edit is stored here as empty text.
            previous.SetString(u"ACAD", supportPath.text);
            previous.SetString(u"ToolPalettePath", palettePath.text);
            previous.SetString(u"MenuFiles", menuFile.text);
            previous.SetString(u"DefaultConfig", currentProfile);
        }
    }
    // Setting Profiles' unnamed value makes this profile the one the host starts with.
    profiles.SetString(u"", d.profileName);
    profile.Close();
    profiles.Close();
    WriteInstallRecord();
}

void InstallEngine::EditZwcadProfiles() {
    const CADVer& d = description;
    if (d.profileName.empty())
        return;
    RegKey profiles;
    // For cadProduct "X\P" and zwcadVersion "2009", this opens "Software\ZWSoft\X\P\2009\Profiles"
    // below the current user.
    if (profiles.Open(HKEY_CURRENT_USER, u"Software\\ZWSoft\\" + d.cadProduct + u"\\" + d.zwcadVersion + u"\\Profiles",
                      KEY_READ | KEY_WRITE)) {
        RegKey profile;
        // The host's own "Default" profile is the source of the copy: never delete it.
        if (EqualNoCase(d.profileName, u"Default")) {
            profile.Open(profiles.get(), d.profileName, KEY_READ | KEY_WRITE);
        } else {
            // Any other name is deleted, recreated and filled with a copy of Default, so earlier
            // edits do not accumulate.
            DeleteRegistryTree(profiles.get(), d.profileName);
            if (profile.Create(profiles.get(), d.profileName, KEY_READ | KEY_WRITE))
                SHCopyKeyW(profiles.get(), u"Default", profile.get(), 0);
        }
        // profile is false when opening or creating failed; the install record at the end is
        // written either way.
        if (profile) {
            {
                RegKey config;
                if (config.Create(profile.get(), u"Config", KEY_WRITE)) {
                    config.SetDword(u"Ribbon", 0);
                    config.SetString(u"Template", d.installFolder + u"\\system");
                }
            }
            {
                RegKey common;
                if (common.Create(profile.get(), u"CommonSettings", KEY_WRITE)) {
                    common.SetString(u"Menufile", d.installFolder + u"\\system\\ZWCAD");
                    common.SetString(u"CustomResFile", d.installFolder + u"\\system\\CustomResFile.dll");
                }
            }
            {
                RegKey menus;
                if (menus.Create(profile.get(), u"Menus", KEY_READ | KEY_WRITE)) {
                    // Collected first: values are rewritten while they are listed.
                    std::vector<std::u16string> names;
                    // Each name buffer holds 16384 characters, and length is passed in and out.
                    // Indexes that fail with anything other than no-more-items are skipped.
                    for (DWORD i = 0;; ++i) {
                        std::vector<char16_t> name(16384);
                        DWORD length = static_cast<DWORD>(name.size());
                        const LONG result =
                            RegEnumValueW(menus.get(), i, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
                        if (result == ERROR_NO_MORE_ITEMS)
                            break;
                        if (result == ERROR_SUCCESS)
                            names.emplace_back(name.data(), length);
                    }
                    for (const std::u16string& name : names) {
                        std::u16string text;
                        // Only values whose name contains "Pop" and that read as text are
                        // considered.
                        if (name.find(u"Pop") == std::u16string::npos || !menus.QueryText(name, &text))
                            continue;
                        const std::size_t at = text.find(u"ZWCAD");
                        // Only a menu that names the host once is renamed.
                        if (at == std::u16string::npos || text.find(u"ZWCAD", at + 5) != std::u16string::npos)
                            continue;
                        // Only the five characters of the match are replaced, so the rest of the
                        // menu text stays as it was.
                        menus.SetString(name, text.replace(at, 5, u"Dero"));
                    }
                }
            }
            {
                RegKey config;
                if (config.Create(profile.get(), u"Config", KEY_READ | KEY_WRITE)) {
                    const OldText support = ReadOld(config, u"ZWCAD");
                    const std::u16string& f = d.installFolder;
                    // With folder "C:\P" and an old value "D:\x", the result is
                    // "C:\P\system;C:\P\bin;C:\P\blocks;C:\P\demo;D:\x;".
                    config.SetString(u"ZWCAD", platform::text::Format(u"%s;%s;%s;%s;%s;", f + u"\\system", f + u"\\bin",
                                                                      f + u"\\blocks", f + u"\\demo", support.text));
                }
            }
        }
    }
    WriteInstallRecord(true);
}

}  // namespace Setup

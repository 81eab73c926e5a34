// The package's setup.xml as the start-up reads it, and the installed copy the engine writes.
#include "setup/engine/setup_xml.h"

#include <thread>

#include "engine_fixture.h"
#include "platform/win/com.h"
#include "platform/win/folders.h"
#include "platform/win/registry.h"
#include "setup/engine/install_engine.h"
#include "setup/engine/installed_products.h"

namespace {

using dero::testing::ReadFile;
using dero::testing::WriteFile;
using enginetest::EngineTest;

// Ten attributes, the required part of a profile; names do not matter, positions do.
std::string Profile(const std::string& product, const std::string& profileName, const std::string& title,
                    const std::string& more = "") {
    // Fills the ten required positions in order: p2 is the product, p3 the profile name and p6 the
    // title, and the rest stay fixed. Extra attributes in more go in before the closing "/>", so
    // they belong to the same element. For example, Profile("Tiny", "TinyProfile", "T") gives
    // exactly ten attributes.
    return "<profile p0=\"ZWCAD 2008\" p1=\"R16.2\" p2=\"" + product + "\" p3=\"" + profileName +
           "\" p4=\"dero.bmp\" p5=\"Quorvane\" p6=\"" + title + "\" p7=\"12\" p8=\"dero.ico\" p9=\"dero\"" + more +
           "/>";
}

// Positions 10 to 18 after the required ten.
std::string Optional(const std::string& relatedFile, const std::string& component, const std::string& version) {
    // The text starts with a space so it can follow p9's closing quote directly. p12 is the
    // related file, p17 the component target and p18 the version. p15 is fixed at "1", which is
    // why a profile built with it reads back with restart 1.
    return " p10=\"{G}\" p11=\"{B}\" p12=\"" + relatedFile +
           "\" p13=\"pkg.ico\" p14=\"dpk\" p15=\"1\" p16=\"x\" p17=\"" + component + "\" p18=\"" + version + "\"";
}

class SetupXmlTest : public EngineTest {
protected:
    // Each call overwrites the package file, so the next LoadSetupXml sees only this body.
    void Package(const std::string& body) { WriteFile(C("Setup/setup.xml"), body); }
    // An uninstall entry whose command is this test program, as an installed copy leaves it.
    void RegisterThisProgramForUninstall() {
        // GetModuleFileNameW returns 0 on failure, so a positive count means the path of the
        // running test program was stored.
        char16_t program[MAX_PATH] = {};
        ASSERT_GT(GetModuleFileNameW(nullptr, program, MAX_PATH), 0u);
        HKEY key;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Dero",
                                  0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const std::u16string value(program);
        // The size is in bytes and includes the terminating null: a 10-character path gives (10 +
        // 1) * 2 = 22 bytes.
        RegSetValueExW(key, u"UninstallString", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * 2));
        RegCloseKey(key);
    }
};

TEST_F(SetupXmlTest, ReadsProfilesByPositionAndSplitsOffComponentEntries) {
    // The Root attributes are also read by position: the first gives the colour (7), the third the
    // size (350), the fourth and fifth the header and background flags, and the sixth the mode (1
    // gives Patch). substr(8) drops the eight characters of "<profile", so the last element is the
    // same profile under an upper-case tag. The <other> element carries no profile and adds
    // nothing.
    Package(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<Root colour=\"7\" picture=\"a.bmp\" size=\"350\" header=\"0\" backdrop=\"0\" mode=\"1\">\n"
        "  <!-- a comment first: no profile sets the wizard title -->\n" +
        Profile("Dero", "DeroProfile", "\xe5\xae\x89\xe8\xa3\x85 Dero", Optional("a", "AB", "Dero 9")) + "\n" +
        Profile("Tiny", "TinyProfile", "T") + "\n" +                 // the required ten only
        Profile("Fonts", "", "F", Optional("", "ABC", "")) + "\n" +  // component entry
        "  <other p0=\"x\"/>\n" + "  <PROFILE" +
        Profile("Drivers", "", "D", Optional("", "C:\\Drivers", "")).substr(8) + "\n" + "</Root>\n");
    // A return of 1 means the file was read; the results land in the Setup globals checked below.
    ASSERT_EQ(Setup::LoadSetupXml(), 1);

    EXPECT_EQ(Setup::g_backColor, 7);
    EXPECT_EQ(Setup::g_totalSize, 350);
    EXPECT_EQ(Setup::g_useHeader, 0);
    EXPECT_EQ(Setup::g_useBackground, 0);
    EXPECT_EQ(Setup::g_wizardMode, Setup::WizardMode::Patch);
    // The first child is a comment, not a profile, so the title keeps its default.
    EXPECT_EQ(Setup::g_wizardTitle, u"安装向导");

    // Fonts and Drivers have no profile name and a component target longer than two characters, so
    // they go to the component list instead.
    ASSERT_EQ(Setup::g_packageProfiles.size(), 2u);
    const Setup::CADVer& full = Setup::g_packageProfiles[0];
    EXPECT_EQ(full.cadProduct, u"ZWCAD 2008");
    EXPECT_EQ(full.cadVersion, u"R16.2");
    EXPECT_EQ(full.product, u"Dero");
    EXPECT_EQ(full.profileName, u"DeroProfile");
    EXPECT_EQ(full.picture, u"dero.bmp");
    EXPECT_EQ(full.company, u"Quorvane");
    EXPECT_EQ(full.title, u"安装 Dero");
    EXPECT_EQ(full.fileNum, 12);
    EXPECT_EQ(full.iconFile, u"dero.ico");
    EXPECT_EQ(full.source, u"dero");
    EXPECT_EQ(full.guid, u"{G}");
    EXPECT_EQ(full.buildGuid, u"{B}");
    EXPECT_EQ(full.relatedFile, u"a");
    EXPECT_EQ(full.relatedIcon, u"pkg.ico");
    EXPECT_EQ(full.extName, u"dpk");
    EXPECT_EQ(full.restart, 1);
    EXPECT_EQ(full.componentTarget, u"AB");  // two characters: still an install profile
    EXPECT_EQ(full.version, u"Dero 9");
    // Neither fresh nor userName comes from any attribute in the file.
    EXPECT_EQ(full.fresh, 1);
    EXPECT_EQ(full.userName, u"SURVEY-PC");

    const Setup::CADVer& tiny = Setup::g_packageProfiles[1];
    // With no p10, p11, p15 or p18, the identifiers take the built-in GUIDs, restart is 0 and the
    // version falls back to the product name.
    EXPECT_EQ(tiny.guid, Setup::kProductGuid);
    EXPECT_EQ(tiny.buildGuid, Setup::kBuildGuid);
    EXPECT_EQ(tiny.version, u"Tiny");
    EXPECT_EQ(tiny.restart, 0);

    // Component entries stand in reverse document order; element names compare without case.
    ASSERT_EQ(Setup::g_componentEntries.size(), 2u);
    // Drivers comes last in the file but first in the list. Its upper-case PROFILE tag was still
    // accepted.
    EXPECT_EQ(Setup::g_componentEntries[0].product, u"Drivers");
    EXPECT_EQ(Setup::g_componentEntries[0].componentTarget, u"C:\\Drivers");
    EXPECT_EQ(Setup::g_componentEntries[1].product, u"Fonts");
    // Component entries keep the required fields too: 12 comes from p7.
    EXPECT_EQ(Setup::g_componentEntries[1].fileNum, 12);

    // A profile as the first child names the wizard; missing settings keep their values.
    Setup::g_useHeader = 5;
    // No whitespace comes before the first profile, so it is the first child and its title,
    // "First", names the wizard.
    Package("<Root a=\"1\" b=\"x\" c=\"nonsense\">" + Profile("Dero", "P", "First") + Profile("X", "Q", "Second") +
            "</Root>");
    ASSERT_EQ(Setup::LoadSetupXml(), 1);
    EXPECT_EQ(Setup::g_wizardTitle, u"First");
    // The Root's second attribute "x" is non-numeric as well, but only the size is checked here.
    EXPECT_EQ(Setup::g_totalSize, 0);  // non-numeric text reads as 0
    EXPECT_EQ(Setup::g_useHeader, 5);
    EXPECT_EQ(Setup::g_packageProfiles.size(), 2u);
    // The two component entries from the earlier load are gone, so each load rebuilds the lists
    // instead of appending to them.
    EXPECT_TRUE(Setup::g_componentEntries.empty());
}

TEST_F(SetupXmlTest, SkipsWhatCannotBeInstalledAndFallsBackOnUnreadableFiles) {
    // Nine attributes; an empty product; a host profile without a profile name: all skipped. A
    // standalone product needs no host profile.
    Package(
        "<Root a=\"1\" b=\"2\">"
        "<profile p0=\"A\" p1=\"B\" p2=\"C\" p3=\"D\" p4=\"E\" p5=\"F\" p6=\"G\" p7=\"1\" p8=\"I\"/>" +
        Profile("", "P", "T") + Profile("Host", "", "T") + Profile("Alone", "", "T", Optional("alone.exe", "", "")) +
        "</Root>");
    // A file whose profiles are all refused still counts as read.
    ASSERT_EQ(Setup::LoadSetupXml(), 1);
    // Only the standalone product survives: its related file, alone.exe, stands in for the missing
    // profile name.
    ASSERT_EQ(Setup::g_packageProfiles.size(), 1u);
    EXPECT_EQ(Setup::g_packageProfiles[0].product, u"Alone");
    // The first child is the nine-attribute profile, which is refused, so the title stays at its
    // default.
    EXPECT_EQ(Setup::g_wizardTitle, u"安装向导");

    // Unreadable: a Root with one attribute, a malformed file, no file. Each empties the lists and
    // answers 0 unless this program has an uninstall entry.
    const std::string unreadable[] = {"<Root a=\"1\">" + Profile("Dero", "P", "T") + "</Root>",
                                      "<Root a=\"1\" b=\"2\">" + Profile("Dero", "P", "T"), ""};
    // There are three failing inputs: a Root with a single attribute, a Root that is never closed,
    // and an empty string, which stands for deleting the file.
    for (const std::string& body : unreadable) {
        if (body.empty())
            std::filesystem::remove(C("Setup/setup.xml"));
        else
            Package(body);
        // Streaming the body into the failure message shows which input broke the expectation.
        EXPECT_EQ(Setup::LoadSetupXml(), 0) << body;
        EXPECT_TRUE(Setup::g_packageProfiles.empty());
    }
    // Once the uninstall entry names this program, the same unreadable package answers 1.
    RegisterThisProgramForUninstall();
    EXPECT_EQ(Setup::LoadSetupXml(), 1);
    // Even a Root with one attribute is accepted while the entry exists.
    Package("<Root a=\"1\"/>");
    EXPECT_EQ(Setup::LoadSetupXml(), 1);

    // Without an XML object nothing can be read, uninstall entry or not.
    platform::xml::FailDocumentCreation(true);
    EXPECT_EQ(Setup::LoadSetupXml(), 0);
}

TEST_F(SetupXmlTest, NamesLeavingTheirFoldersAndCountsOutOfRangeSkipTheProfile) {
    // All nineteen positions, with some replaced.
    const auto profile = [](std::vector<std::pair<int, std::string>> replaced) {
        // Positions 12, 17 and 18 are empty by default, so the untouched profile is an install
        // profile, not a component entry.
        std::string values[] = {"ZWCAD 2008", "R16.2",    "Dero", "P",   "dero.bmp", "Q", "T",
                                "12",         "dero.ico", "dero", "{G}", "{B}",      "",  "pkg.ico",
                                "dpk",        "0",        "x",    "",    ""};
        for (const auto& [position, value] : replaced)
            values[position] = value;
        std::string xml = "<profile";
        // The nineteen attributes are emitted as p0 to p18 in order, because the reader goes by
        // position.
        for (int i = 0; i < 19; ++i)
            xml += " p" + std::to_string(i) + "=\"" + values[i] + "\"";
        return xml + "/>";
    };
    struct Case {
        int position;
        std::string value;
        bool kept;
    };
    // Positions 2, 3, 9, 12 and 18 must stay single names: separators, drive prefixes and dot-only
    // names are refused, while an empty source is allowed. Positions 8 and 13 must stay below the
    // install folder or its system subfolder: parent steps, roots, doubled separators and '|' are
    // refused, while a forward slash is accepted. Position 7 is refused when negative or above
    // 2147483647, the int maximum; 2147483648 is one past it.
    const Case cases[] = {
        // Names that become one path part: product, profile, source, program, shortcut name.
        {2, "..\\..\\Windows", false},
        {2, "...", false},
        {2, "C:Dero", false},
        {3, "a\\b", false},
        {3, "..", false},
        {9, "..\\..\\..\\..\\", false},
        {9, "a/b", false},
        {12, "..\\setup.exe", false},
        {18, "..\\..\\Desktop\\x", false},
        {2, "Dero Co., Ltd.", true},
        {12, "dero.exe", true},
        {9, "", true},
        // Paths below the install or system folder.
        {8, "..\\dero.ico", false},
        {8, "C:\\dero.ico", false},
        {8, "\\dero.ico", false},
        {8, "sys|tem\\a.ico", false},
        {8, "system\\\\dero.ico", false},
        {13, "icons\\..\\..\\pkg.ico", false},
        {8, "system\\dero.ico", true},
        {8, "system/dero.ico", true},
        {8, "", true},
        // Counts of files: negative or beyond an int is refused; text that is no number counts 0.
        {7, "-1", false},
        {7, "2147483648", false},
        {7, "99999999999", false},
        {7, "2147483647", true},
        {7, "many", true},
    };
    // Each case changes only one position, so a refused profile is blamed on that one value.
    for (const Case& c : cases) {
        Package("<Root a=\"1\" b=\"2\">" + profile({{c.position, c.value}}) + "</Root>");
        // Refusing a profile does not make the load fail.
        ASSERT_EQ(Setup::LoadSetupXml(), 1);
        EXPECT_EQ(Setup::g_packageProfiles.size(), c.kept ? 1u : 0u) << c.position << " " << c.value;
    }
    // The last case in the table, "many", is kept and leaves the only profile with a count of 0.
    EXPECT_EQ(Setup::g_packageProfiles.at(0).fileNum, 0);

    // Component entries are held to the same rules.
    Package("<Root a=\"1\" b=\"2\">" + profile({{17, "C:\\Drivers"}, {9, ".."}}) +
            profile({{17, "C:\\Fonts"}, {7, "-5"}}) + profile({{17, "AutoCAD"}, {7, "2147483647"}}) + "</Root>");
    ASSERT_EQ(Setup::LoadSetupXml(), 1);
    ASSERT_EQ(Setup::g_componentEntries.size(), 1u);
    EXPECT_EQ(Setup::g_componentEntries[0].componentTarget, u"AutoCAD");
    EXPECT_EQ(Setup::g_componentEntries[0].fileNum, 2147483647);
}

TEST_F(SetupXmlTest, InstalledFileIsWellFormedAndGivesNoComponentEntriesBack) {
    Setup::InstallEngine engine;
    Setup::CADVer& d = engine.description;
    d.cadProduct = u"AutoCAD 2005";
    d.cadVersion = u"R16.1";
    // The '&' here and the quotes in the title must be escaped for the written file to be well
    // formed.
    d.product = u"Dero & Co";
    d.profileName = u"Dero";
    d.picture = u"120";
    d.company = u"Quorvane";
    d.title = u"\"Dero\" 安装";
    d.fileNum = 42;
    d.iconFile = u"dero.ico";
    d.source = u"dero";
    d.relatedFile = u"abc";
    d.relatedIcon = u"pkg.ico";
    d.restart = 1;
    d.installFolder = u"C:\\Program Files\\Dero";
    // The record is written to the system subfolder of the install folder, so the test creates
    // that folder first.
    std::filesystem::create_directories(C("Program Files/Dero/system"));
    Setup::g_totalSize = 350;
    Setup::g_useHeader = 0;
    // The second installed file matches a registration file apart from case, so it is written as a
    // regfile with the installed list's spelling. x.reg is not in the installed list, so it does
    // not appear.
    Setup::g_installedFiles = {u"C:\\Program Files\\Dero\\a.dll", u"C:\\Windows\\system32\\DERO.OCX",
                               u"C:\\Program Files\\Dero\\数据\\b.txt"};
    engine.registrationFiles = {u"c:\\windows\\SYSTEM32\\dero.ocx", u"C:\\Windows\\system32\\x.reg"};
    engine.WriteXmlInstallRecord();

    const std::string written = C("Program Files/Dero/system/setup.xml");
    ASSERT_TRUE(std::filesystem::exists(written));
    // xmllint exits with 0 only for well-formed XML.
    const auto lint = enginetest::RunCommand("xmllint --noout '" + written + "'");
    EXPECT_EQ(lint.status, 0) << lint.out;

    // An outside reader sees the attributes in the order the positions require.
    const auto etree = enginetest::RunCommand(
        "PYTHONIOENCODING=utf-8 /usr/bin/python3 -c \"import sys, xml.etree.ElementTree as E\n"
        "root = E.parse(sys.argv[1]).getroot()\n"
        "for e in [root] + list(root): print(e.tag, ' '.join(k + '=' + v for k, v in e.attrib.items()))\" '" +
        written + "'");
    ASSERT_EQ(etree.status, 0) << etree.out;
    const std::string time = "2026-03-04 05:06:07";
    // The guid, buildguid and extname attributes are written empty because the description never
    // set them. No version or component target is written, and all three file elements carry the
    // same time and version.
    EXPECT_EQ(etree.out,
              "Root backcolor=1 backimage=dero9.bmp totalsize=350 useheader=0 usebackground=1\n"
              "profile cadproduct=AutoCAD 2005 cadver=R16.1 product=Dero & Co profilename=Dero picture=120 "
              "company=Quorvane title=\"Dero\" \xe5\xae\x89\xe8\xa3\x85 filenum=42 deroico=dero.ico source=dero guid= "
              "buildguid= relatedfile=abc relatedicon=pkg.ico extname= restart=1\n"
              "insfile path=C:\\Program Files\\Dero\\a.dll time=" +
                  time +
                  " version=9.0\n"
                  "regfile path=C:\\Windows\\system32\\DERO.OCX time=" +
                  time +
                  " version=9.0\n"
                  "insfile path=C:\\Program Files\\Dero\\\xe6\x95\xb0\xe6\x8d\xae\\b.txt time=" +
                  time + " version=9.0\n");
    const std::string text = ReadFile(written);
    // rfind with position 0 matches only at the start, so this checks that the file begins with
    // the declaration and the comment, each ending in CRLF.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<!--install file,version 1.0-->\r\n", 0), 0u);

    // Read back as a package: one profile, no component entries, empty identifiers.
    std::filesystem::copy_file(written, C("Setup/setup.xml"), std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(Setup::LoadSetupXml(), 1);
    EXPECT_TRUE(Setup::g_componentEntries.empty());
    ASSERT_EQ(Setup::g_packageProfiles.size(), 1u);
    EXPECT_EQ(Setup::g_packageProfiles[0].product, u"Dero & Co");
    EXPECT_EQ(Setup::g_packageProfiles[0].title, u"\"Dero\" 安装");
    // The guid attribute is present but empty, so it stays empty and does not fall back to the
    // built-in GUID as an absent one would.
    EXPECT_EQ(Setup::g_packageProfiles[0].guid, u"");
    // No p18 is written, so the version falls back to the product name.
    EXPECT_EQ(Setup::g_packageProfiles[0].version, u"Dero & Co");

    // A second write replaces the file; without an XML object nothing is written.
    Setup::g_installedFiles.clear();
    // With no installed files the rewrite holds no insfile elements, so the old file was replaced,
    // not appended to.
    engine.WriteXmlInstallRecord();
    EXPECT_EQ(ReadFile(written).find("insfile"), std::string::npos);
    std::filesystem::remove(written);
    // The file was removed first, so its absence shows that nothing was written.
    platform::xml::FailDocumentCreation(true);
    engine.WriteXmlInstallRecord();
    EXPECT_FALSE(std::filesystem::exists(written));
}

TEST_F(SetupXmlTest, ReadsOnAnyThreadAndLeavesItsComStateAsFound) {
    Package("<Root a=\"1\" b=\"x\">" + Profile("Dero", "P", "T") + "</Root>");
    // A thread that never initialised COM, one in the single-threaded and one in the
    // multithreaded model: each reads the file and keeps its own count of initialisations.
    for (const int model : {-1, static_cast<int>(COINIT_APARTMENTTHREADED), static_cast<int>(COINIT_MULTITHREADED)}) {
        int read = -1, before = -1, after = -1;
        std::thread worker([&] {
            if (model >= 0)
                CoInitializeEx(nullptr, static_cast<DWORD>(model));
            // Counting before and after the read shows whether LoadSetupXml leaves the thread's
            // COM initialisations balanced.
            before = platform::win::ComInitializations();
            read = Setup::LoadSetupXml();
            after = platform::win::ComInitializations();
            // The test's own initialisation is undone here, so the next round starts on a clean
            // thread.
            if (model >= 0)
                CoUninitialize();
        });
        worker.join();
        EXPECT_EQ(read, 1) << model;
        EXPECT_EQ(after, before) << model;
        EXPECT_EQ(Setup::g_packageProfiles.size(), 1u) << model;
    }
}

TEST_F(SetupXmlTest, CutAndGarbledFilesNeverCrashTheReader) {
    // The totalsize is one past the int maximum and useheader is negative, so the last checks
    // below can test clamping and signed values.
    const std::string whole =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!--install file,version 1.0-->\n"
        "<Root backcolor=\"1\" backimage=\"dero9.bmp\" totalsize=\"2147483648\" useheader=\"-1\" "
        "usebackground=\"1\">\n" +
        Profile("Dero", "P", "\xe5\xae\x89\xe8\xa3\x85", Optional("dero.exe1234", "ABC", "9")) + "\n" +
        Profile("Dero2", "P", "T", Optional("", "", "")) +
        "\n<insfile path=\"C:\\a\" time=\"t\" version=\"9.0\"/>\n</Root>\n";
    // The cut grows by 61 bytes from 0, so the empty file and many partial files are tried. The
    // last step may fall short of the full length, so the whole file is loaded separately below.
    for (std::size_t cut = 0; cut <= whole.size(); cut += 61) {
        Package(whole.substr(0, cut));
        const int result = Setup::LoadSetupXml();
        EXPECT_TRUE(result == 0 || result == 1);
    }
    Package(whole);
    ASSERT_EQ(Setup::LoadSetupXml(), 1);
    // 2147483648 is read as 2147483647, not wrapped to a negative number.
    EXPECT_EQ(Setup::g_totalSize, 2147483647);  // clamped, not wrapped
    EXPECT_EQ(Setup::g_useHeader, -1);

    // Bytes replaced at pseudo-random places, including bytes that are not UTF-8.
    unsigned seed = 12345;
    for (int round = 0; round < 200; ++round) {
        std::string garbled = whole;
        for (int k = 0; k < 4; ++k) {
            // A linear congruential step with a fixed seed gives the same positions and bytes on
            // every run.
            seed = seed * 1103515245u + 12345u;
            // The higher bits pick the offset; taking the remainder by the size keeps it inside
            // the text.
            const std::size_t at = (seed >> 8) % garbled.size();
            seed = seed * 1103515245u + 12345u;
            // The byte can take any of 256 values, including ones that are not valid UTF-8.
            garbled[at] = static_cast<char>(seed >> 16);
        }
        Package(garbled);
        const int result = Setup::LoadSetupXml();
        EXPECT_TRUE(result == 0 || result == 1);
        // Garbling must never let a profile with an empty product through.
        for (const auto& p : Setup::g_packageProfiles)
            EXPECT_FALSE(p.product.empty());
    }
}

}  // namespace

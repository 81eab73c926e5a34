// A module's resource script read into its resources: what a resource compiler would put in, and
// a clear fault with nothing registered for a script it would refuse.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/ui/common_controls.h"
#include "platform/ui/messages.h"
#include "platform/ui/resource_script.h"
#include "platform/ui/resources.h"
#include "testing/temp_folder.h"

namespace {

// Writes in binary mode, so the \r\n line ends in the scripts reach the file unchanged.
void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Builds a 22-byte icon file: six fixed header bytes, the width as the seventh byte and the height
// as the eighth, then 14 zero bytes; Icon(32, 32) is what later makes FindIcon(module, 215)->width
// come back as 32.
std::string Icon(int width, int height) {
    std::string icon("\0\0\1\0\1\0", 6);
    icon += static_cast<char>(width);
    icon += static_cast<char>(height);
    return icon + std::string(14, '\0');
}

// Hands out a new module handle on each call, 0x1000 apart (the first is 0x7e1000, the next
// 0x7e2000), and registers it under the given name, so every load starts from a module with no
// resources and one case cannot see what another left.
HINSTANCE Fresh(const char* name) {
    static std::uintptr_t next = 0x7e0000;
    auto module = reinterpret_cast<HINSTANCE>(next += 0x1000);
    platform::ui::RegisterResourceModule(module, name);
    return module;
}

TEST(ResourceScriptTest, ReadsWhatTheCompilerTakes) {
    dero::testing::TempFolder dir("rcscript");
    // The header is read through the script's #include: IDD_GAP with its long padding resolves to
    // 101, IDR_POP to 216 and the parenthesised IDS_NAME to 7001, the numbers looked up below.
    Write(dir / "resource.h",
          "//{{NO_DEPENDENCIES}}\r\n#define IDD_GAP                         101\r\n#define IDC_VALUE 1000\r\n"
          "#define IDR_POP 216\r\n#define ID_OPEN 32768\r\n#define IDS_NAME (7000 + 1)\r\n");
    // The TEXTINCLUDE junk sits under an #ifdef of a name nothing defines and must be skipped,
    // while the #if !defined(...) || defined(...) holds, so LANGUAGE and code page 936 are read;
    // the list view's CONTROL line ending in a backslash goes on with WS_TABSTOP on the next line.
    Write(dir / "gap.rc",
          "// Script\r\n#include \"resource.h\"\r\n#include \"afxres.h\"\r\n#ifdef APSTUDIO_INVOKED\r\nTEXTINCLUDE "
          "junk\r\n"
          "#endif\r\n#if !defined(AFX_RESOURCE_DLL) || defined(AFX_TARG_CHS)\r\nLANGUAGE 4, 2\r\n"
          "#pragma code_page(936)\r\n#endif\r\n\r\n"
          "IDD_GAP DIALOGEX 0, 0, 185, 97\r\nSTYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU\r\n"
          "CAPTION \"最小空隙设置\"\r\nFONT 10, \"宋体\", 0, 0, 0x86\r\nBEGIN\r\n"
          "    DEFPUSHBUTTON   \"确定\",IDOK,38,76,50,14\r\n"
          "    LTEXT           \"最小空隙距离:\",IDC_STATIC,14,34,50,8\r\n"
          "    EDITTEXT        IDC_VALUE,71,30,40,14,ES_AUTOHSCROLL\r\n"
          "    AUTOCHECKBOX    \"图    层\",1001,55,133,26,10,NOT WS_VISIBLE\r\n"
          "    CONTROL         \"List1\",1002,\"SysListView32\",LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | \\\r\n"
          "                    WS_TABSTOP,13,19,258,110\r\n"
          "    CONTROL         \"\",1003,\"msctls_updown32\",UDS_SETBUDDYINT,124,19,10,12\r\n"
          "    CONTROL         \"x\",1004,\"MyClass\",WS_DISABLED,1,2,3,4,WS_EX_CLIENTEDGE\r\n"
          "END\r\n\r\n"
          "IDR_POP MENU\r\nBEGIN\r\n    POPUP \"Popup\"\r\n    BEGIN\r\n        MENUITEM \"打开\", ID_OPEN\r\n"
          "        MENUITEM SEPARATOR\r\n        MENUITEM \"设置\", 32772\r\n    END\r\nEND\r\n\r\n"
          "215 ICON \"res\\\\big.ico\"\r\n201 ICON \"res\\\\small.ico\"\r\n"
          "STRINGTABLE\r\nBEGIN\r\n    IDS_NAME \"本地名称 \"\"乗\"\" /* no comment */\"\r\nEND\r\n");
    // The script names the icons with a backslash path, and the files are made under res/ beside
    // the script, so the loader has to find them relative to the script's folder.
    std::filesystem::create_directory(dir / "res");
    Write(dir / "res/big.ico", Icon(32, 32));
    Write(dir / "res/small.ico", Icon(16, 16));

    HINSTANCE module = Fresh("Gap");
    std::string error;
    ASSERT_TRUE(platform::ui::LoadResourceScript(module, dir / "gap.rc", error)) << error;

    const platform::ui::DialogTemplate* d = platform::ui::FindDialog(module, 101);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->caption, "最小空隙设置");
    EXPECT_EQ(d->fontFace, "宋体");
    EXPECT_EQ(d->pointSize, 10);
    EXPECT_EQ(d->cx, 185);
    EXPECT_EQ(d->cy, 97);
    EXPECT_EQ(d->style, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    ASSERT_EQ(d->controls.size(), 7u);
    using platform::ui::ControlKind;
    struct Expected {
        int id;
        ControlKind kind;
        const char* caption;
        DWORD style;
        bool hidden;
    };
    // Expected values carry the keyword defaults: DEFPUSHBUTTON and AUTOCHECKBOX add WS_TABSTOP,
    // LTEXT adds SS_LEFT | WS_GROUP, EDITTEXT adds ES_LEFT | WS_BORDER | WS_TABSTOP to its own
    // ES_AUTOHSCROLL, IDC_STATIC becomes -1, NOT WS_VISIBLE sets hidden, and WS_DISABLED on the
    // custom control becomes the disabled flag and leaves style 0.
    const Expected expected[] = {
        {IDOK, ControlKind::DefPushButton, "确定", BS_DEFPUSHBUTTON | WS_TABSTOP, false},
        {-1, ControlKind::Static, "最小空隙距离:", SS_LEFT | WS_GROUP, false},
        {1000, ControlKind::Edit, "", ES_LEFT | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, false},
        {1001, ControlKind::CheckBox, "图    层", BS_AUTOCHECKBOX | WS_TABSTOP, true},
        {1002, ControlKind::ListView, "List1", LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, false},
        {1003, ControlKind::UpDown, "", UDS_SETBUDDYINT, false},
        {1004, ControlKind::Custom, "x", 0, false},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const platform::ui::ControlTemplate& c = d->controls[i];
        EXPECT_EQ(c.id, expected[i].id) << i;
        EXPECT_EQ(c.kind, expected[i].kind) << i;
        EXPECT_EQ(c.caption, expected[i].caption) << i;
        EXPECT_EQ(c.style, expected[i].style) << i;
        EXPECT_EQ(c.hidden, expected[i].hidden) << i;
    }
    // Coordinates stay in dialog units exactly as written: the edit's x of 71 and height of 14,
    // and the width of 258 from the continued list view line.
    EXPECT_EQ(d->controls[2].x, 71);
    EXPECT_EQ(d->controls[2].cy, 14);
    EXPECT_EQ(d->controls[4].cx, 258);
    EXPECT_EQ(d->controls[6].className, "MyClass");
    EXPECT_TRUE(d->controls[6].disabled);
    EXPECT_EQ(d->controls[6].exStyle, WS_EX_CLIENTEDGE);

    const platform::ui::MenuTemplate* menu = platform::ui::FindMenu(module, 216);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->items.size(), 1u);
    EXPECT_EQ(menu->items[0].text, "Popup");
    ASSERT_EQ(menu->items[0].popup.size(), 3u);
    EXPECT_EQ(menu->items[0].popup[0].id, 32768u);
    EXPECT_EQ(menu->items[0].popup[0].text, "打开");
    // MENUITEM SEPARATOR becomes an item with id 0 and empty text.
    EXPECT_EQ(menu->items[0].popup[1].id, 0u);
    EXPECT_EQ(menu->items[0].popup[1].text, "");
    EXPECT_EQ(menu->items[0].popup[2].id, 32772u);

    ASSERT_NE(platform::ui::FindIcon(module, 215), nullptr);
    EXPECT_EQ(platform::ui::FindIcon(module, 215)->width, 32);
    ASSERT_NE(platform::ui::FindIcon(module, 201), nullptr);
    EXPECT_EQ(platform::ui::FindIcon(module, 201)->height, 16);

    // A double-byte character whose second byte is a backslash stays whole.
    char text[64] = {};
    EXPECT_GT(LoadStringA(module, 7001, text, sizeof text), 0);
    EXPECT_EQ(std::string(text), "本地名称 \"乗\" /* no comment */");
}

TEST(ResourceScriptTest, RefusesWhatTheCompilerRefuses) {
    dero::testing::TempFolder dir("rcfault");
    Write(dir / "resource.h", "#define IDD_A 101\n");
    const std::string head = "#include \"resource.h\"\nIDD_A DIALOG 0, 0, 10, 10\nBEGIN\n";
    struct Case {
        std::string script;
        const char* why;
    };
    const Case cases[] = {
        {head + "    EDITTEXT IDC_NONE,1,2,3,4\nEND\n", "bad.rc(4): \"IDC_NONE\" is not defined"},
        {head + "    LTEXT \"open,1,2,3,4\nEND\n", "bad.rc(4): a string is not closed"},
        {head + "    SCROLLBAR 5,1,2,3,4\nEND\n", "bad.rc(4): control \"SCROLLBAR\" is not read"},
        {head + "    PUSHBUTTON \"a\",5,1,2,3\nEND\n", "bad.rc(5): \",\" is wanted before \"END\""},
        {head + "    PUSHBUTTON \"a\",5,1,2,3,4\n", "bad.rc(4): the script ends too early"},
        {head + "END\n7 ICON \"missing.ico\"\n", "bad.rc(5): icon file \"missing.ico\" cannot be read"},
        {head + "END\n1 ACCELERATORS\nBEGIN\nEND\n", "bad.rc(5): resources of type ACCELERATORS are not read"},
        {"#include \"nothere.h\"\n", "nothere.h: cannot be read"},
        {"#pragma code_page(65001)\n", "bad.rc(1): only code page 936 is read"},
        {"#ifdef X\n", "bad.rc: #if without #endif"},
        {"1 MENU\nBEGIN\n" +
             [] {
                 std::string nested;
                 for (int i = 0; i < 40; ++i)
                     nested += "POPUP \"p\" BEGIN\n";
                 return nested;
             }(),
         "bad.rc(19): pop-ups nest too deep"},
    };
    // Every case rewrites the same bad.rc but gets a fresh module, so each refusal is checked on
    // its own.
    for (const Case& c : cases) {
        Write(dir / "bad.rc", c.script);
        HINSTANCE module = Fresh("Bad");
        std::string error;
        EXPECT_FALSE(platform::ui::LoadResourceScript(module, dir / "bad.rc", error)) << c.script;
        EXPECT_EQ(error, c.why) << c.script;
        // This holds even where the dialog was read in full before the fault, as with the missing
        // icon or the ACCELERATORS block.
        EXPECT_EQ(platform::ui::FindDialog(module, 101), nullptr) << "nothing of a refused script is kept";
    }
}

}  // namespace

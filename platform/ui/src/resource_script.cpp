// The resource-script reader: the statements of a script, after the preprocessor
// (resource_preprocessor.cpp) has made them tokens.
#include "platform/ui/resource_script.h"

#include <cctype>
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "platform/text/format.h"
#include "platform/text/gbk.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/messages.h"
#include "platform/ui/resources.h"
#include "resource_tokens.h"

namespace platform::ui {
namespace {

using detail::BuiltinNames;
using detail::Failure;
using detail::FolderOf;
using detail::Kind;
using detail::Reader;
using detail::Token;

// What a style expression gives: bits set and bits taken away with NOT.
struct Style {
    // set gathers the bits to add and cleared the bits after NOT. A later plain term takes its
    // bits back out of cleared, so "NOT WS_BORDER | WS_BORDER" ends with WS_BORDER set.
    long long set = 0;
    long long cleared = 0;
    // Bits are added to the defaults, then the cleared bits are removed. Defaults 0x30 with set
    // 0x1 and cleared 0x10 give 0x21.
    DWORD Over(DWORD defaults) const { return static_cast<DWORD>((defaults | set) & ~cleared); }
};

// Reads by recursive descent over the token list. Each statement method takes tokens through Next,
// Accept and Expect, fills one of the public result vectors, and throws Failure at the first token
// it cannot read.
class Parser {
public:
    // tokens_ and defines_ are references, so the Reader that owns them must outlive the parser.
    Parser(std::vector<Token>& tokens, const std::map<std::string, std::vector<Token>>& defines, std::string folder)
        : tokens_(tokens), defines_(defines), folder_(std::move(folder)) {}

    void Parse() {
        while (!AtEnd()) {
            Token& first = Next();
            // LANGUAGE takes two numbers and is otherwise ignored.
            if (first.kind == Kind::Name && first.text == "LANGUAGE") {
                Number();
                Expect(",");
                Number();
                continue;
            }
            if (first.kind == Kind::Name && first.text == "STRINGTABLE") {
                StringTable();
                continue;
            }
            // Every other statement starts with a resource id, given as a number or as a name that
            // resolves to one.
            const UINT id = ResourceId(first);
            const Token& type = Next();
            if (type.kind != Kind::Name)
                Fail(type, "a resource type is wanted");
            if (type.text == "DIALOG" || type.text == "DIALOGEX")
                Dialog(id, type.text == "DIALOGEX");
            else if (type.text == "MENU" || type.text == "MENUEX")
                Menu(id);
            else if (type.text == "ICON")
                Icon(id, Next());
            else
                Fail(type, "resources of type " + type.text + " are not read");
        }
    }

    std::vector<DialogTemplate> dialogs;
    std::vector<MenuTemplate> menus;
    std::vector<IconResource> icons;
    std::vector<std::pair<UINT, std::string>> strings;

private:
    [[noreturn]] void Fail(const Token& at, const std::string& what) const { throw Failure(at.where + ": " + what); }

    bool AtEnd() const { return pos_ >= tokens_.size(); }
    Token& Peek() {
        // A shared sentinel returned past the end. Its where is set to the last token's location,
        // so errors there point at the script's last line.
        static Token end{Kind::End, "end of script", 0, "end"};
        if (AtEnd()) {
            end.where = tokens_.empty() ? "script" : tokens_.back().where;
            return end;
        }
        return tokens_[pos_];
    }
    Token& Next() {
        Token& t = Peek();
        // Next fails at the end instead of returning the sentinel, so any statement that is cut
        // short reports an early end.
        if (AtEnd())
            Fail(t, "the script ends too early");
        ++pos_;
        return t;
    }
    bool IsPunct(const Token& t, const char* p) const { return t.kind == Kind::Punct && t.text == p; }
    bool IsWord(const Token& t, const char* w) const { return t.kind == Kind::Name && t.text == w; }
    void Expect(const char* p) {
        const Token& t = Next();
        if (!IsPunct(t, p))
            Fail(t, std::string("\"") + p + "\" is wanted before \"" + t.text + "\"");
    }
    bool Accept(const char* p) {
        if (!AtEnd() && IsPunct(Peek(), p)) {
            ++pos_;
            return true;
        }
        return false;
    }
    // BEGIN and '{' are interchangeable, as are END and '}'.
    void Begin() {
        const Token& t = Next();
        if (!IsWord(t, "BEGIN") && !IsPunct(t, "{"))
            Fail(t, "BEGIN is wanted before \"" + t.text + "\"");
    }
    bool AcceptEnd() {
        if (!AtEnd() && (IsWord(Peek(), "END") || IsPunct(Peek(), "}"))) {
            ++pos_;
            return true;
        }
        return false;
    }

    // A name's value: a #define of the script or its headers, else a system header's name.
    std::optional<long long> ValueOfName(const std::string& name, int depth) {
        // A define's body is parsed by a fresh parser over a copy of its tokens and must be
        // exactly one number expression; an empty body or leftover tokens give no value. depth
        // stops chains of names defined by names at 16, after which only built-in names are tried.
        auto it = defines_.find(name);
        if (it != defines_.end() && depth < 16) {
            std::vector<Token> body = it->second;
            if (body.empty())
                return std::nullopt;
            Parser inner(body, defines_, folder_);
            inner.depth_ = depth + 1;
            long long v = inner.Number();
            if (!inner.AtEnd())
                return std::nullopt;
            return v;
        }
        auto builtin = BuiltinNames().find(name);
        if (builtin != BuiltinNames().end())
            return builtin->second;
        return std::nullopt;
    }

    // Unary minus and ~ apply to the one primary after them. Names resolve through ValueOfName,
    // and an unknown name fails.
    long long Primary() {
        Token& t = Next();
        if (t.kind == Kind::Number)
            return t.number;
        if (IsPunct(t, "-"))
            return -Primary();
        if (IsPunct(t, "~"))
            return ~Primary();
        if (IsPunct(t, "(")) {
            long long v = Number();
            Expect(")");
            return v;
        }
        if (t.kind == Kind::Name) {
            if (auto v = ValueOfName(t.text, depth_))
                return *v;
            Fail(t, "\"" + t.text + "\" is not defined");
        }
        Fail(t, "a number is wanted before \"" + t.text + "\"");
    }

    // |, + and - apply left to right with equal precedence. "1 + 2 | 4" gives (1 + 2) | 4 = 7, and
    // "8 - 2 - 1" gives 5.
    long long Number() {
        long long v = Primary();
        while (!AtEnd() && (IsPunct(Peek(), "|") || IsPunct(Peek(), "+") || IsPunct(Peek(), "-"))) {
            const std::string op = Next().text;
            long long r = Primary();
            v = op == "|" ? (v | r) : op == "+" ? v + r : v - r;
        }
        return v;
    }

    // Terms are joined only by "|", and NOT covers just the primary after it. A '+' or '-' between
    // style terms is left unread for the caller.
    Style StyleExpression() {
        Style s;
        for (;;) {
            if (IsWord(Peek(), "NOT")) {
                ++pos_;
                s.cleared |= Primary();
            } else {
                long long v = Primary();
                s.set |= v;
                s.cleared &= ~v;
            }
            if (!Accept("|"))
                break;
        }
        return s;
    }

    int Coordinate() { return static_cast<int>(Number()); }

    // Names here are resolved from depth 0.
    UINT ResourceId(const Token& t) {
        if (t.kind == Kind::Number)
            return static_cast<UINT>(t.number);
        if (t.kind == Kind::Name)
            if (auto v = ValueOfName(t.text, 0))
                return static_cast<UINT>(*v);
        Fail(t, "resource name \"" + t.text + "\" is not a number");
    }

    std::string String() {
        const Token& t = Next();
        if (t.kind != Kind::String)
            Fail(t, "a quoted text is wanted before \"" + t.text + "\"");
        return t.text;
    }

    void StringTable() {
        // Tokens up to BEGIN are skipped unread.
        while (!IsWord(Peek(), "BEGIN") && !IsPunct(Peek(), "{"))
            Next();  // memory options
        Begin();
        while (!AcceptEnd()) {
            // The comma between id and text is optional.
            const UINT id = static_cast<UINT>(Number());
            Accept(",");
            strings.emplace_back(id, String());
        }
    }

    void Dialog(UINT id, bool extended) {
        DialogTemplate d;
        d.id = id;
        Number();  // the dialog's own position is where its owner puts it
        Expect(",");
        Number();
        Expect(",");
        // Width and height are full expressions, so defined names and sums can be used.
        d.cx = Coordinate();
        Expect(",");
        d.cy = Coordinate();
        // Only DIALOGEX takes a fifth number, and only when a comma follows.
        if (extended && Accept(","))
            Number();  // help id
        bool styled = false;
        while (!IsWord(Peek(), "BEGIN") && !IsPunct(Peek(), "{")) {
            const Token& option = Next();
            if (IsWord(option, "STYLE")) {
                d.style = StyleExpression().Over(0);
                styled = true;
            } else if (IsWord(option, "EXSTYLE")) {
                // EXSTYLE is read and discarded.
                StyleExpression();
            } else if (IsWord(option, "CAPTION")) {
                d.caption = String();
            } else if (IsWord(option, "FONT")) {
                d.pointSize = static_cast<int>(Number());
                Expect(",");
                d.fontFace = String();
                // Up to three extra font numbers may follow the face; they are read and dropped.
                for (int extra = 0; extra < 3 && Accept(","); ++extra)
                    Number();  // weight, italic, character set
            } else if (IsWord(option, "LANGUAGE")) {
                Number();
                Expect(",");
                Number();
            } else if (IsWord(option, "CHARACTERISTICS") || IsWord(option, "VERSION")) {
                Number();
            } else {
                Fail(option, "dialog option \"" + option.text + "\" is not read");
            }
        }
        // A dialog without STYLE gets popup, border and system menu.
        if (!styled)
            d.style = WS_POPUP | WS_BORDER | WS_SYSMENU;
        Begin();
        while (!AcceptEnd())
            d.controls.push_back(DialogControl());
        dialogs.push_back(std::move(d));
    }

    struct Statement {
        const char* word;
        bool hasText;
        const char* className;
        DWORD defaults;
    };

    ControlTemplate DialogControl() {
        // The shorthand statements. Each gives a window class and the style bits it adds, and
        // hasText says whether a caption comes before the id.
        static constexpr Statement kStatements[] = {
            {"LTEXT", true, "Static", SS_LEFT | WS_GROUP},
            {"RTEXT", true, "Static", SS_RIGHT | WS_GROUP},
            {"CTEXT", true, "Static", SS_CENTER | WS_GROUP},
            {"PUSHBUTTON", true, "Button", BS_PUSHBUTTON | WS_TABSTOP},
            {"DEFPUSHBUTTON", true, "Button", BS_DEFPUSHBUTTON | WS_TABSTOP},
            {"CHECKBOX", true, "Button", BS_CHECKBOX | WS_TABSTOP},
            {"AUTOCHECKBOX", true, "Button", BS_AUTOCHECKBOX | WS_TABSTOP},
            {"STATE3", true, "Button", BS_3STATE | WS_TABSTOP},
            {"AUTO3STATE", true, "Button", BS_AUTO3STATE | WS_TABSTOP},
            {"RADIOBUTTON", true, "Button", BS_RADIOBUTTON | WS_TABSTOP},
            {"AUTORADIOBUTTON", true, "Button", BS_AUTORADIOBUTTON},
            {"GROUPBOX", true, "Button", BS_GROUPBOX},
            {"EDITTEXT", false, "Edit", ES_LEFT | WS_BORDER | WS_TABSTOP},
            {"LISTBOX", false, "ListBox", LBS_NOTIFY | WS_BORDER},
            {"COMBOBOX", false, "ComboBox", CBS_SIMPLE | WS_TABSTOP},
        };
        const Token& word = Next();
        std::string caption;
        std::string className;
        DWORD defaults = 0;
        Style given;
        DWORD exStyle = 0;
        int id = 0;
        int x = 0, y = 0, cx = 0, cy = 0;
        // CONTROL names its class and style outright, but the style is still laid over WS_CHILD |
        // WS_VISIBLE, so only NOT WS_VISIBLE starts such a control hidden.
        if (IsWord(word, "CONTROL")) {
            caption = String();
            Expect(",");
            id = static_cast<int>(Number());
            Expect(",");
            const Token& cls = Next();
            if (cls.kind != Kind::String && cls.kind != Kind::Name)
                Fail(cls, "a window class is wanted");
            className = cls.text;
            Expect(",");
            given = StyleExpression();
            Expect(",");
            x = Coordinate();
            Expect(",");
            y = Coordinate();
            Expect(",");
            cx = Coordinate();
            Expect(",");
            cy = Coordinate();
            if (Accept(","))
                exStyle = StyleExpression().Over(0);
        } else {
            const Statement* statement = nullptr;
            for (const Statement& s : kStatements)
                if (IsWord(word, s.word))
                    statement = &s;
            if (statement == nullptr)
                Fail(word, "control \"" + word.text + "\" is not read");
            className = statement->className;
            defaults = statement->defaults;
            if (statement->hasText) {
                caption = String();
                Expect(",");
            }
            id = static_cast<int>(Number());
            Expect(",");
            x = Coordinate();
            Expect(",");
            y = Coordinate();
            Expect(",");
            cx = Coordinate();
            Expect(",");
            cy = Coordinate();
            // Style and extended style are optional, and the extended style can only follow a
            // style.
            if (Accept(",")) {
                given = StyleExpression();
                if (Accept(","))
                    exStyle = StyleExpression().Over(0);
            }
        }
        // Each control gets WS_CHILD | WS_VISIBLE plus its statement's defaults, then the given
        // bits are added and NOT bits removed. "LTEXT ..., NOT WS_GROUP" ends with SS_LEFT |
        // WS_CHILD | WS_VISIBLE.
        return Control(id, caption, className, given.Over(WS_CHILD | WS_VISIBLE | defaults), exStyle, x, y, cx, cy);
    }

    // The control as the dialog builder takes it: a kind whose base style the window has, else
    // the class by name with the whole style.
    static ControlTemplate Control(int id, const std::string& caption, const std::string& className, DWORD style,
                                   DWORD exStyle, int x, int y, int cx, int cy) {
        struct KindOf {
            const char* className;
            DWORD type;  // button type, else ~0
            ControlKind kind;
            DWORD base;
        };
        static constexpr KindOf kKinds[] = {
            {"Static", ~0u, ControlKind::Static, SS_LEFT},
            {"Button", BS_PUSHBUTTON, ControlKind::PushButton, BS_PUSHBUTTON | WS_TABSTOP},
            {"Button", BS_DEFPUSHBUTTON, ControlKind::DefPushButton, BS_DEFPUSHBUTTON | WS_TABSTOP},
            {"Button", BS_AUTOCHECKBOX, ControlKind::CheckBox, BS_AUTOCHECKBOX | WS_TABSTOP},
            {"Button", BS_AUTORADIOBUTTON, ControlKind::RadioButton, BS_AUTORADIOBUTTON},
            {"Button", BS_GROUPBOX, ControlKind::GroupBox, BS_GROUPBOX},
            {"Edit", ~0u, ControlKind::Edit, ES_LEFT | WS_BORDER | WS_TABSTOP},
            {"RICHEDIT", ~0u, ControlKind::RichEdit, WS_TABSTOP},
            {"ListBox", ~0u, ControlKind::ListBox, LBS_NOTIFY | WS_BORDER | WS_TABSTOP},
            {"ComboBox", ~0u, ControlKind::ComboBox, WS_TABSTOP},
            {"SysListView32", ~0u, ControlKind::ListView, WS_BORDER | WS_TABSTOP},
            {"SysTreeView32", ~0u, ControlKind::TreeView, WS_BORDER | WS_TABSTOP},
            {"SysTabControl32", ~0u, ControlKind::TabControl, WS_TABSTOP},
            {"msctls_updown32", ~0u, ControlKind::UpDown, 0},
            {"msctls_progress32", ~0u, ControlKind::Progress, WS_BORDER},
        };
        ControlTemplate c;
        c.id = id;
        c.caption = caption;
        c.x = x;
        c.y = y;
        c.cx = cx;
        c.cy = cy;
        c.exStyle = exStyle;
        // Visibility and enabling become flags, and they and WS_CHILD are removed from the style
        // the control keeps.
        c.hidden = (style & WS_VISIBLE) == 0;
        c.disabled = (style & WS_DISABLED) != 0;
        const DWORD own = style & ~(WS_CHILD | WS_VISIBLE | WS_DISABLED);
        c.kind = ControlKind::Custom;
        c.className = className;
        c.style = own;
        // The first row picks the kind and the class name is cleared. The row must match the class
        // ignoring case, match the button type under BS_TYPEMASK when it names one, and have all
        // its base bits present. Otherwise the control stays Custom with its class and whole
        // style: a "Button" with BS_CHECKBOX matches no row.
        for (const KindOf& k : kKinds) {
            if (!text::GbkEqualNoCase(className, k.className) || (k.type != ~0u && (own & BS_TYPEMASK) != k.type) ||
                (own & k.base) != k.base)
                continue;
            c.kind = k.kind;
            c.className.clear();
            break;
        }
        return c;
    }

    // MENUEX is read with the same statements as MENU.
    void Menu(UINT id) {
        MenuTemplate m;
        m.id = id;
        Begin();
        MenuItems(m.items, 0);
        menus.push_back(std::move(m));
    }

    void MenuItems(std::vector<MenuItemTemplate>& items, int depth) {
        while (!AcceptEnd()) {
            const Token& word = Next();
            MenuItemTemplate item;
            if (IsWord(word, "POPUP")) {
                if (depth >= 16)
                    Fail(word, "pop-ups nest too deep");
                item.text = String();
                Begin();
                MenuItems(item.popup, depth + 1);
                // An empty pop-up fails, and a pop-up's own id stays 0.
                if (item.popup.empty())
                    Fail(word, "pop-up \"" + item.text + "\" is empty");
            } else if (IsWord(word, "MENUITEM")) {
                // A separator keeps id 0 and empty text, the form Build in menus.cpp turns into a
                // separator.
                if (IsWord(Peek(), "SEPARATOR")) {
                    ++pos_;
                } else {
                    item.text = String();
                    Expect(",");
                    item.id = static_cast<UINT>(Number());
                    // Anything after the id fails rather than being skipped.
                    if (!AtEnd() && IsPunct(Peek(), ","))
                        Fail(Peek(), "menu item options are not read");
                }
            } else {
                Fail(word, "\"" + word.text + "\" is not a menu statement");
            }
            items.push_back(std::move(item));
        }
    }

    void Icon(UINT id, const Token& file) {
        if (file.kind != Kind::String)
            Fail(file, "an icon file is wanted");
        // Backslashes become '/', and the path is taken relative to the script's folder.
        std::string name = file.text;
        for (char& c : name)
            if (c == '\\')
                c = '/';
        std::ifstream in(folder_ + name, std::ios::binary);
        unsigned char head[8] = {};
        // ICONDIR: reserved 0, type 1, count; then the first entry's width and height (0: 256).
        if (!in.read(reinterpret_cast<char*>(head), sizeof head))
            Fail(file, "icon file \"" + file.text + "\" cannot be read");
        // The header must be reserved 0 and type 1, and a count of 0 fails. Only the first entry's
        // size is kept, where a byte of 0 means 256: a width byte of 32 gives 32.
        if (head[0] != 0 || head[1] != 0 || head[2] != 1 || head[3] != 0 || (head[4] == 0 && head[5] == 0))
            Fail(file, "\"" + file.text + "\" is not an icon file");
        IconResource icon;
        icon.id = id;
        icon.width = head[6] == 0 ? 256 : head[6];
        icon.height = head[7] == 0 ? 256 : head[7];
        icons.push_back(icon);
    }

    std::vector<Token>& tokens_;
    const std::map<std::string, std::vector<Token>>& defines_;
    std::string folder_;
    std::size_t pos_ = 0;
    int depth_ = 0;
};

}  // namespace

bool LoadResourceScript(HINSTANCE module, const std::string& path, std::string& error) {
    try {
        Reader reader;
        // The script and its headers are all read into tokens first, then parsed. Nothing is added
        // to the module unless both steps succeed, because the Add calls run only after Parse
        // returns.
        reader.ReadFile(path, 0);
        Parser parser(reader.Tokens(), reader.Defines(), FolderOf(path));
        parser.Parse();
        for (auto& d : parser.dialogs)
            AddDialog(module, std::move(d));
        for (auto& m : parser.menus)
            AddMenu(module, std::move(m));
        for (auto& i : parser.icons)
            AddIcon(module, i);
        for (auto& [id, text] : parser.strings)
            AddString(module, id, std::move(text));
        // Success clears error, so a reused string holds no old message.
        error.clear();
        return true;
    } catch (const Failure& failure) {
        error = failure.what();
        return false;
    }
}

}  // namespace platform::ui

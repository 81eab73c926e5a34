// The resource-script reader: a preprocessor for the lines a resource script uses (#include,
// #define, #undef, #ifdef/#ifndef/#if/#else/#endif, #pragma code_page), then the statements.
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

namespace platform::ui {
namespace {

// The names the system headers give a script.
const std::map<std::string, long long>& BuiltinNames() {
    static const std::map<std::string, long long> names = {
#define DERO_NAME(n) {#n, static_cast<long long>(n)}
        DERO_NAME(IDOK),
        DERO_NAME(IDCANCEL),
        DERO_NAME(IDABORT),
        DERO_NAME(IDRETRY),
        DERO_NAME(IDIGNORE),
        DERO_NAME(IDYES),
        DERO_NAME(IDNO),
        DERO_NAME(IDCLOSE),
        DERO_NAME(IDHELP),
        {"IDC_STATIC", -1},
        DERO_NAME(WS_OVERLAPPED),
        DERO_NAME(WS_POPUP),
        DERO_NAME(WS_CHILD),
        DERO_NAME(WS_MINIMIZE),
        DERO_NAME(WS_VISIBLE),
        DERO_NAME(WS_DISABLED),
        DERO_NAME(WS_CLIPSIBLINGS),
        DERO_NAME(WS_CLIPCHILDREN),
        DERO_NAME(WS_MAXIMIZE),
        DERO_NAME(WS_CAPTION),
        DERO_NAME(WS_BORDER),
        DERO_NAME(WS_DLGFRAME),
        DERO_NAME(WS_VSCROLL),
        DERO_NAME(WS_HSCROLL),
        DERO_NAME(WS_SYSMENU),
        DERO_NAME(WS_THICKFRAME),
        DERO_NAME(WS_GROUP),
        DERO_NAME(WS_TABSTOP),
        DERO_NAME(WS_OVERLAPPEDWINDOW),
        DERO_NAME(WS_EX_CLIENTEDGE),
        DERO_NAME(WS_EX_STATICEDGE),
        DERO_NAME(WS_EX_TOOLWINDOW),
        DERO_NAME(WS_EX_TOPMOST),
        DERO_NAME(WS_EX_TRANSPARENT),
        DERO_NAME(DS_MODALFRAME),
        DERO_NAME(DS_SETFONT),
        DERO_NAME(DS_CENTER),
        DERO_NAME(DS_CONTROL),
        DERO_NAME(SS_LEFT),
        DERO_NAME(SS_CENTER),
        DERO_NAME(SS_RIGHT),
        DERO_NAME(SS_ICON),
        DERO_NAME(SS_BITMAP),
        DERO_NAME(SS_NOTIFY),
        DERO_NAME(BS_PUSHBUTTON),
        DERO_NAME(BS_DEFPUSHBUTTON),
        DERO_NAME(BS_CHECKBOX),
        DERO_NAME(BS_AUTOCHECKBOX),
        DERO_NAME(BS_RADIOBUTTON),
        DERO_NAME(BS_3STATE),
        DERO_NAME(BS_AUTO3STATE),
        DERO_NAME(BS_GROUPBOX),
        DERO_NAME(BS_AUTORADIOBUTTON),
        DERO_NAME(BS_OWNERDRAW),
        DERO_NAME(BS_ICON),
        DERO_NAME(BS_FLAT),
        DERO_NAME(ES_LEFT),
        DERO_NAME(ES_CENTER),
        DERO_NAME(ES_RIGHT),
        DERO_NAME(ES_MULTILINE),
        DERO_NAME(ES_UPPERCASE),
        DERO_NAME(ES_LOWERCASE),
        DERO_NAME(ES_PASSWORD),
        DERO_NAME(ES_AUTOVSCROLL),
        DERO_NAME(ES_AUTOHSCROLL),
        DERO_NAME(ES_NOHIDESEL),
        DERO_NAME(ES_READONLY),
        DERO_NAME(ES_WANTRETURN),
        DERO_NAME(ES_NUMBER),
        DERO_NAME(LBS_NOTIFY),
        DERO_NAME(LBS_SORT),
        DERO_NAME(CBS_SIMPLE),
        DERO_NAME(CBS_DROPDOWN),
        DERO_NAME(CBS_DROPDOWNLIST),
        DERO_NAME(CBS_AUTOHSCROLL),
        DERO_NAME(CBS_SORT),
        DERO_NAME(CBS_DISABLENOSCROLL),
        DERO_NAME(LVS_ICON),
        DERO_NAME(LVS_REPORT),
        DERO_NAME(LVS_SMALLICON),
        DERO_NAME(LVS_LIST),
        DERO_NAME(LVS_SINGLESEL),
        DERO_NAME(LVS_SHOWSELALWAYS),
        DERO_NAME(LVS_EDITLABELS),
        DERO_NAME(LVS_OWNERDRAWFIXED),
        DERO_NAME(TVS_HASBUTTONS),
        DERO_NAME(TVS_HASLINES),
        DERO_NAME(TVS_LINESATROOT),
        DERO_NAME(TVS_CHECKBOXES),
        DERO_NAME(TCS_BOTTOM),
        DERO_NAME(TCS_MULTILINE),
        DERO_NAME(TCS_SCROLLOPPOSITE),
        DERO_NAME(UDS_WRAP),
        DERO_NAME(UDS_SETBUDDYINT),
        DERO_NAME(UDS_ALIGNRIGHT),
        DERO_NAME(UDS_AUTOBUDDY),
        DERO_NAME(UDS_ARROWKEYS),
#undef DERO_NAME
    };
    return names;
}

bool IsSystemHeader(std::string name) {
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name == "windows.h" || name == "afxres.h" || name == "winres.h" || name == "commctrl.h" ||
           name == "richedit.h" || name == "winresrc.h";
}

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class Kind { Name, Number, String, Punct, End };

struct Token {
    Kind kind = Kind::End;
    std::string text;  // name, punctuation, or a string's value (escapes resolved)
    long long number = 0;
    std::string where;  // "file(line)"
};

std::string FolderOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsNameStart(unsigned char c) { return std::isalpha(c) || c == '_'; }
bool IsNameChar(unsigned char c) { return std::isalnum(c) || c == '_'; }

// Splits one line into tokens; a block comment may run on from an earlier line.
void Tokenize(const std::string& line, const std::string& where, bool& inComment, std::vector<Token>& out) {
    std::size_t i = 0;
    const std::size_t n = line.size();
    auto fail = [&](const std::string& what) { throw Failure(where + ": " + what); };
    while (i < n) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (inComment) {
            std::size_t end = line.find("*/", i);
            if (end == std::string::npos)
                return;
            inComment = false;
            i = end + 2;
            continue;
        }
        if (std::isspace(c)) {
            ++i;
        } else if (line.compare(i, 2, "//") == 0) {
            return;
        } else if (line.compare(i, 2, "/*") == 0) {
            inComment = true;
            i += 2;
        } else if (c == '"' || ((c == 'L' || c == 'l') && i + 1 < n && line[i + 1] == '"')) {
            if (c != '"')
                ++i;
            Token t{Kind::String, {}, 0, where};
            ++i;
            for (;;) {
                if (i >= n)
                    fail("a string is not closed");
                const auto b = static_cast<unsigned char>(line[i]);
                if (text::IsGbkLeadByte(b) && i + 1 < n) {
                    // A double-byte character: its second byte may look like a backslash or quote.
                    t.text.append(line, i, 2);
                    i += 2;
                } else if (b == '"') {
                    if (i + 1 < n && line[i + 1] == '"') {
                        t.text += '"';
                        i += 2;
                    } else {
                        ++i;
                        break;
                    }
                } else if (b == '\\' && i + 1 < n) {
                    const char e = line[i + 1];
                    i += 2;
                    switch (e) {
                        case 'n':
                            t.text += '\n';
                            break;
                        case 't':
                            t.text += '\t';
                            break;
                        case 'r':
                            t.text += '\r';
                            break;
                        case 'a':
                            t.text += '\b';
                            break;  // the right-aligning mark of menu texts
                        case '\\':
                            t.text += '\\';
                            break;
                        case '"':
                            t.text += '"';
                            break;
                        default:
                            t.text += '\\';
                            t.text += e;
                            break;
                    }
                } else {
                    t.text += static_cast<char>(b);
                    ++i;
                }
            }
            out.push_back(std::move(t));
        } else if (std::isdigit(c)) {
            std::size_t start = i;
            while (i < n && IsNameChar(static_cast<unsigned char>(line[i])))
                ++i;
            std::string digits = line.substr(start, i - start);
            while (!digits.empty() &&
                   (digits.back() == 'L' || digits.back() == 'l' || digits.back() == 'U' || digits.back() == 'u'))
                digits.pop_back();
            Token t{Kind::Number, digits, 0, where};
            std::size_t used = 0;
            try {
                t.number = std::stoll(digits, &used, 0);
            } catch (const std::exception&) {
                used = 0;
            }
            if (digits.empty() || used != digits.size())
                fail("\"" + line.substr(start, i - start) + "\" is not a number");
            out.push_back(std::move(t));
        } else if (IsNameStart(c)) {
            std::size_t start = i;
            while (i < n && IsNameChar(static_cast<unsigned char>(line[i])))
                ++i;
            out.push_back(Token{Kind::Name, line.substr(start, i - start), 0, where});
        } else if (std::string_view(",|()+-{}~&!").find(static_cast<char>(c)) != std::string_view::npos) {
            out.push_back(Token{Kind::Punct, std::string(1, static_cast<char>(c)), 0, where});
            ++i;
        } else {
            fail(text::Format("unexpected character \"%c\"", static_cast<char>(c)));
        }
    }
}

class Reader {
public:
    void ReadFile(const std::string& path, int depth) {
        if (depth > 8)
            throw Failure(FileOf(path) + ": includes nest too deep");
        std::ifstream in(path, std::ios::binary);
        if (!in)
            throw Failure(FileOf(path) + ": cannot be read");
        std::string line;
        int number = 0;
        bool inComment = false;
        // Per #if level: whether its lines are taken, and whether a branch was taken already.
        std::vector<std::pair<bool, bool>> conditions;
        auto active = [&] {
            for (auto& c : conditions)
                if (!c.first)
                    return false;
            return true;
        };
        while (std::getline(in, line)) {
            ++number;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            const std::string where = FileOf(path) + "(" + std::to_string(number) + ")";
            // A line ending in a backslash goes on in the next.
            while (!line.empty() && line.back() == '\\') {
                std::string more;
                if (!std::getline(in, more))
                    break;
                ++number;
                if (!more.empty() && more.back() == '\r')
                    more.pop_back();
                line.pop_back();
                line += more;
            }
            std::size_t first = line.find_first_not_of(" \t");
            if (!inComment && first != std::string::npos && line[first] == '#') {
                Directive(line.substr(first + 1), where, path, depth, conditions, active);
                continue;
            }
            if (active())
                Tokenize(line, where, inComment, tokens_);
        }
        if (!conditions.empty())
            throw Failure(FileOf(path) + ": #if without #endif");
    }

    std::vector<Token>& Tokens() { return tokens_; }
    const std::map<std::string, std::vector<Token>>& Defines() const { return defines_; }

private:
    template <typename Active>
    void Directive(const std::string& body, const std::string& where, const std::string& path, int depth,
                   std::vector<std::pair<bool, bool>>& conditions, Active active) {
        std::vector<Token> words;
        bool comment = false;
        std::istringstream split(body);
        std::string keyword;
        split >> keyword;
        std::string rest;
        std::getline(split, rest);
        if (keyword == "if" || keyword == "ifdef" || keyword == "ifndef") {
            bool taken = false;
            if (active()) {
                Tokenize(rest, where, comment, words);
                if (keyword == "if")
                    taken = EvaluateCondition(words, where);
                else if (words.empty() || words[0].kind != Kind::Name)
                    throw Failure(where + ": #" + keyword + " names nothing");
                else
                    taken = (defines_.count(words[0].text) != 0) == (keyword == "ifdef");
            }
            conditions.emplace_back(taken, taken);
            return;
        }
        if (keyword == "else" || keyword == "elif") {
            if (conditions.empty())
                throw Failure(where + ": #" + keyword + " without #if");
            auto& top = conditions.back();
            bool outer = true;
            for (std::size_t i = 0; i + 1 < conditions.size(); ++i)
                outer = outer && conditions[i].first;
            bool take = !top.second && outer;
            if (keyword == "elif" && take) {
                Tokenize(rest, where, comment, words);
                take = EvaluateCondition(words, where);
            }
            top.first = take;
            top.second = top.second || take;
            return;
        }
        if (keyword == "endif") {
            if (conditions.empty())
                throw Failure(where + ": #endif without #if");
            conditions.pop_back();
            return;
        }
        if (!active())
            return;
        Tokenize(rest, where, comment, words);
        if (keyword == "include") {
            std::size_t open = rest.find_first_of("\"<");
            std::size_t close = open == std::string::npos ? open : rest.find_first_of("\">", open + 1);
            if (close == std::string::npos)
                throw Failure(where + ": #include names no file");
            std::string name = rest.substr(open + 1, close - open - 1);
            if (IsSystemHeader(FileOf(name)))
                return;
            for (char& c : name)
                if (c == '\\')
                    c = '/';
            ReadFile(FolderOf(path) + name, depth + 1);
        } else if (keyword == "define") {
            if (words.empty() || words[0].kind != Kind::Name)
                throw Failure(where + ": #define names nothing");
            std::string name = words[0].text;
            words.erase(words.begin());
            defines_[name] = std::move(words);
        } else if (keyword == "undef") {
            if (!words.empty())
                defines_.erase(words[0].text);
        } else if (keyword == "pragma") {
            // code_page(936) is the only code page these scripts are read in.
            if (words.size() >= 4 && words[0].text == "code_page" &&
                !(words[2].kind == Kind::Number && words[2].number == 936))
                throw Failure(where + ": only code page 936 is read");
        } else {
            throw Failure(where + ": #" + keyword + " is not understood");
        }
    }

    bool EvaluateCondition(const std::vector<Token>& words, const std::string& where) {
        // "defined(X)", "!defined(X)" and plain numbers, joined by || and &&: what scripts use.
        bool result = false;
        bool any = false;
        std::size_t i = 0;
        while (i < words.size()) {
            if (words[i].kind == Kind::Punct && words[i].text == "|") {
                ++i;
                continue;
            }
            if (words[i].kind == Kind::Punct && words[i].text == "&")
                throw Failure(where + ": && in #if is not understood");
            bool negate = false;
            while (i < words.size() && words[i].kind == Kind::Punct && words[i].text == "!") {
                negate = !negate;
                ++i;
            }
            if (i >= words.size())
                throw Failure(where + ": #if condition is not understood");
            bool value = false;
            if (words[i].kind == Kind::Name && words[i].text == "defined") {
                std::size_t name = i + 1;
                if (name < words.size() && words[name].text == "(")
                    ++name;
                if (name >= words.size())
                    throw Failure(where + ": defined() names nothing");
                value = defines_.count(words[name].text) != 0;
                i = name + 1;
                if (i < words.size() && words[i].text == ")")
                    ++i;
            } else if (words[i].kind == Kind::Number) {
                value = words[i].number != 0;
                ++i;
            } else {
                throw Failure(where + ": #if condition is not understood");
            }
            result = result || (negate ? !value : value);
            any = true;
        }
        if (!any)
            throw Failure(where + ": #if has no condition");
        return result;
    }

    std::vector<Token> tokens_;
    std::map<std::string, std::vector<Token>> defines_;
};

// What a style expression gives: bits set and bits taken away with NOT.
struct Style {
    long long set = 0;
    long long cleared = 0;
    DWORD Over(DWORD defaults) const { return static_cast<DWORD>((defaults | set) & ~cleared); }
};

class Parser {
public:
    Parser(std::vector<Token>& tokens, const std::map<std::string, std::vector<Token>>& defines, std::string folder)
        : tokens_(tokens), defines_(defines), folder_(std::move(folder)) {}

    void Parse() {
        while (!AtEnd()) {
            Token& first = Next();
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
        static Token end{Kind::End, "end of script", 0, "end"};
        if (AtEnd()) {
            end.where = tokens_.empty() ? "script" : tokens_.back().where;
            return end;
        }
        return tokens_[pos_];
    }
    Token& Next() {
        Token& t = Peek();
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

    long long Number() {
        long long v = Primary();
        while (!AtEnd() && (IsPunct(Peek(), "|") || IsPunct(Peek(), "+") || IsPunct(Peek(), "-"))) {
            const std::string op = Next().text;
            long long r = Primary();
            v = op == "|" ? (v | r) : op == "+" ? v + r : v - r;
        }
        return v;
    }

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
        while (!IsWord(Peek(), "BEGIN") && !IsPunct(Peek(), "{"))
            Next();  // memory options
        Begin();
        while (!AcceptEnd()) {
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
        d.cx = Coordinate();
        Expect(",");
        d.cy = Coordinate();
        if (extended && Accept(","))
            Number();  // help id
        bool styled = false;
        while (!IsWord(Peek(), "BEGIN") && !IsPunct(Peek(), "{")) {
            const Token& option = Next();
            if (IsWord(option, "STYLE")) {
                d.style = StyleExpression().Over(0);
                styled = true;
            } else if (IsWord(option, "EXSTYLE")) {
                StyleExpression();
            } else if (IsWord(option, "CAPTION")) {
                d.caption = String();
            } else if (IsWord(option, "FONT")) {
                d.pointSize = static_cast<int>(Number());
                Expect(",");
                d.fontFace = String();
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
            if (Accept(",")) {
                given = StyleExpression();
                if (Accept(","))
                    exStyle = StyleExpression().Over(0);
            }
        }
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
        c.hidden = (style & WS_VISIBLE) == 0;
        c.disabled = (style & WS_DISABLED) != 0;
        const DWORD own = style & ~(WS_CHILD | WS_VISIBLE | WS_DISABLED);
        c.kind = ControlKind::Custom;
        c.className = className;
        c.style = own;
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
                if (item.popup.empty())
                    Fail(word, "pop-up \"" + item.text + "\" is empty");
            } else if (IsWord(word, "MENUITEM")) {
                if (IsWord(Peek(), "SEPARATOR")) {
                    ++pos_;
                } else {
                    item.text = String();
                    Expect(",");
                    item.id = static_cast<UINT>(Number());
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
        std::string name = file.text;
        for (char& c : name)
            if (c == '\\')
                c = '/';
        std::ifstream in(folder_ + name, std::ios::binary);
        unsigned char head[8] = {};
        // ICONDIR: reserved 0, type 1, count; then the first entry's width and height (0: 256).
        if (!in.read(reinterpret_cast<char*>(head), sizeof head))
            Fail(file, "icon file \"" + file.text + "\" cannot be read");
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
        error.clear();
        return true;
    } catch (const Failure& failure) {
        error = failure.what();
        return false;
    }
}

}  // namespace platform::ui

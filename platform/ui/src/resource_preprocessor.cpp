// The resource-script preprocessor: a script and the headers it includes, read line by line into
// tokens, with the lines its conditions leave out dropped and the names it defines kept.
#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/text/format.h"
#include "platform/text/gbk.h"
#include "resource_tokens.h"

namespace platform::ui::detail {

// The trailing slash is kept so a file name can be appended directly. A path without '/' gives an
// empty folder, so names resolve from the current directory. "res/app.rc" gives "res/".
std::string FolderOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

namespace {

// Used in messages, so locations read like "app.rc(12)".
std::string FileOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// These take unsigned char because the ctype functions must not get negative values, which GBK
// bytes would be as plain char.
bool IsNameStart(unsigned char c) { return std::isalpha(c) || c == '_'; }
bool IsNameChar(unsigned char c) { return std::isalnum(c) || c == '_'; }

// Splits one line into tokens; a block comment may run on from an earlier line.
void Tokenize(const std::string& line, const std::string& where, bool& inComment, std::vector<Token>& out) {
    // where is the "file(line)" text that each token and each error carries.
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
                // A string must close on its own line; backslash continuations were joined before
                // this point.
                if (i >= n)
                    fail("a string is not closed");
                const auto b = static_cast<unsigned char>(line[i]);
                if (text::IsGbkLeadByte(b) && i + 1 < n) {
                    // A double-byte character: its second byte may look like a backslash or quote.
                    t.text.append(line, i, 2);
                    i += 2;
                } else if (b == '"') {
                    // A doubled quote inside a string stands for one quote.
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
                        // An unknown escape is kept as the backslash plus its character, so "\x"
                        // stays two characters.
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
            // A number runs over letters and digits alike, so hex such as 0x1F and suffixes are
            // taken whole.
            std::size_t start = i;
            while (i < n && IsNameChar(static_cast<unsigned char>(line[i])))
                ++i;
            std::string digits = line.substr(start, i - start);
            // Trailing L and U suffixes are stripped, and base 0 lets stoll read 0x hex and
            // leading-zero octal. "100L" becomes 100, and "0x10" becomes 16.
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
            // The whole text must be used, so "12ab" fails rather than reading 12. An out-of-range
            // value fails too, through the caught exception.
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

}  // namespace

void Reader::ReadFile(const std::string& path, int depth) {
    // depth counts nested includes. Beyond 8 levels reading stops, which also ends a file that
    // includes itself.
    if (depth > 8)
        throw Failure(FileOf(path) + ": includes nest too deep");
    // Binary mode keeps the bytes as they are, so the '\r' of CRLF lines is removed by hand below.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Failure(FileOf(path) + ": cannot be read");
    std::string line;
    int number = 0;
    bool inComment = false;
    // Per #if level: whether its lines are taken, and whether a branch was taken already.
    std::vector<std::pair<bool, bool>> conditions;
    // A line is read only while every open #if level is taking its lines.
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
        // The location is the first physical line's, even when continuations join later lines onto
        // it.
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
        // Continuations are joined before this check, so a directive such as #define may span
        // several lines.
        std::size_t first = line.find_first_not_of(" \t");
        // A directive is a '#' after spaces or tabs, outside a block comment. Directives are
        // handled even in skipped regions, so #if nesting stays counted there.
        if (!inComment && first != std::string::npos && line[first] == '#') {
            Directive(line.substr(first + 1), where, path, depth, conditions, active);
            continue;
        }
        // tokens_ is shared by all included files, so a header's tokens sit where its #include
        // stood.
        if (active())
            Tokenize(line, where, inComment, tokens_);
    }
    // Conditions are per file, so each file must close its own #if levels.
    if (!conditions.empty())
        throw Failure(FileOf(path) + ": #if without #endif");
}

template <typename Active>
void Reader::Directive(const std::string& body, const std::string& where, const std::string& path, int depth,
                       std::vector<std::pair<bool, bool>>& conditions, Active active) {
    std::vector<Token> words;
    bool comment = false;
    std::istringstream split(body);
    std::string keyword;
    split >> keyword;
    std::string rest;
    std::getline(split, rest);
    if (keyword == "if" || keyword == "ifdef" || keyword == "ifndef") {
        // Inside a skipped region, the new level is pushed as not taken and as already taken, so
        // its #else and #elif never take a branch.
        bool taken = false;
        if (active()) {
            Tokenize(rest, where, comment, words);
            // #ifdef takes its lines when the name is defined, #ifndef when it is not; only the
            // first word is looked at.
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
        // outer is true when every enclosing level is taking its lines. A branch is taken only
        // then, and only if no earlier branch at this level was.
        bool outer = true;
        for (std::size_t i = 0; i + 1 < conditions.size(); ++i)
            outer = outer && conditions[i].first;
        bool take = !top.second && outer;
        // An #elif condition is evaluated only when it could be taken. After a taken branch, later
        // #elif text is not tokenized at all.
        if (keyword == "elif" && take) {
            Tokenize(rest, where, comment, words);
            take = EvaluateCondition(words, where);
        }
        top.first = take;
        // Once a branch is taken, second stays true, so later #else and #elif at this level are
        // skipped.
        top.second = top.second || take;
        return;
    }
    if (keyword == "endif") {
        if (conditions.empty())
            throw Failure(where + ": #endif without #if");
        conditions.pop_back();
        return;
    }
    // Every directive below does nothing in a skipped region.
    if (!active())
        return;
    Tokenize(rest, where, comment, words);
    if (keyword == "include") {
        // The file name is the text between the first quote or '<' and the next quote or '>'. Both
        // forms are read relative to the including file's folder.
        std::size_t open = rest.find_first_of("\"<");
        std::size_t close = open == std::string::npos ? open : rest.find_first_of("\">", open + 1);
        if (close == std::string::npos)
            throw Failure(where + ": #include names no file");
        std::string name = rest.substr(open + 1, close - open - 1);
        // Headers IsSystemHeader accepts are not read.
        if (IsSystemHeader(FileOf(name)))
            return;
        // Backslashes become '/' because FolderOf and FileOf look only for '/'.
        for (char& c : name)
            if (c == '\\')
                c = '/';
        ReadFile(FolderOf(path) + name, depth + 1);
    } else if (keyword == "define") {
        if (words.empty() || words[0].kind != Kind::Name)
            throw Failure(where + ": #define names nothing");
        std::string name = words[0].text;
        words.erase(words.begin());
        // The body is kept as tokens, not text, and a second #define of a name replaces the first.
        // The Parser expands the body when the name is used.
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

// Terms are joined by OR: result starts false and any true term makes it true. A "|" token is
// skipped, so "||" separates terms, and any "&" fails.
bool Reader::EvaluateCondition(const std::vector<Token>& words, const std::string& where) {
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
        // Each "!" flips the term, so "!!defined(X)" means defined(X).
        while (i < words.size() && words[i].kind == Kind::Punct && words[i].text == "!") {
            negate = !negate;
            ++i;
        }
        if (i >= words.size())
            throw Failure(where + ": #if condition is not understood");
        bool value = false;
        if (words[i].kind == Kind::Name && words[i].text == "defined") {
            std::size_t name = i + 1;
            // The parentheses are optional, so "defined X" and "defined(X)" both read.
            if (name < words.size() && words[name].text == "(")
                ++name;
            if (name >= words.size())
                throw Failure(where + ": defined() names nothing");
            // Only whether the name was #defined counts, not its value, and built-in names do not
            // count.
            value = defines_.count(words[name].text) != 0;
            i = name + 1;
            if (i < words.size() && words[i].text == ")")
                ++i;
        } else if (words[i].kind == Kind::Number) {
            // A number is true when nonzero. Any other name, even a #defined one, fails.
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

}  // namespace platform::ui::detail

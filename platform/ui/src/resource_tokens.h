// What the two stages of the resource-script reader share: the tokens and failures, the names
// the system headers give a script, and the preprocessor that turns a script into tokens.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::ui::detail {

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

// The folder part of a path, with its slash; empty for a bare name.
std::string FolderOf(const std::string& path);

// The names the system headers give a script.
const std::map<std::string, long long>& BuiltinNames();
// True for the system headers a script may include, which are known by name and not read.
bool IsSystemHeader(std::string name);

// The preprocessor for the lines a resource script uses (#include, #define, #undef,
// #ifdef/#ifndef/#if/#else/#endif, #pragma code_page).
class Reader {
public:
    void ReadFile(const std::string& path, int depth);

    std::vector<Token>& Tokens() { return tokens_; }
    const std::map<std::string, std::vector<Token>>& Defines() const { return defines_; }

private:
    template <typename Active>
    void Directive(const std::string& body, const std::string& where, const std::string& path, int depth,
                   std::vector<std::pair<bool, bool>>& conditions, Active active);
    bool EvaluateCondition(const std::vector<Token>& words, const std::string& where);

    std::vector<Token> tokens_;
    std::map<std::string, std::vector<Token>> defines_;
};

}  // namespace platform::ui::detail

/*
 * Matches text against wildcard patterns without regard to case, reading GBK characters of one or
 * two bytes. WildcardPattern upper-cases the pattern once and splits it into alternatives at
 * commas that are neither escaped nor inside brackets. It strips a leading '~' as negation and
 * marks alternatives with no special character as literal. Matches tries the alternatives in
 * order: literals are compared directly, and the others go through the backtracking MatchOne
 * against text that is upper-cased once, when first needed. The text matches as soon as one
 * alternative's result differs from its negation flag.
 */
#include "wildcard_match.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/text/gbk.h"

namespace platform::cad {
namespace {

using platform::text::GbkCharLength;

// One character of the text at pos (1 or 2 bytes).
std::string_view CharAt(std::string_view s, std::size_t pos) {
    std::size_t n = GbkCharLength(s, pos);
    // A length of 0 is read as one byte, so every scan still moves forward.
    return s.substr(pos, n == 0 ? 1 : n);
}

bool IsSingleAlpha(std::string_view c) { return c.size() == 1 && std::isalpha(static_cast<unsigned char>(c[0])); }
bool IsSingleDigit(std::string_view c) { return c.size() == 1 && std::isdigit(static_cast<unsigned char>(c[0])); }

// "[...]" starting at p[i] == '['; sets end to the index after ']'. A set without its ']' is
// taken literally.
bool MatchClass(std::string_view p, std::size_t i, std::string_view c, std::size_t& end, bool& ok) {
    std::size_t j = i + 1;
    bool negate = j < p.size() && p[j] == '~';
    if (negate)
        ++j;
    bool hit = false;
    bool first = true;
    // The first character after '[' or '[~' counts as a member even if it is ']', so '[]]' matches
    // ']'.
    while (j < p.size() && (p[j] != ']' || first)) {
        first = false;
        std::string_view a = CharAt(p, j);
        j += a.size();
        // A '-' that is not followed by ']' makes a range. Ranges compare byte strings and require
        // equal lengths, so a one-byte character never falls inside a two-byte range. Example:
        // '[A-C]' with c = 'B' gives 'A' ≤ 'B' ≤ 'C', a hit.
        if (j + 1 < p.size() && p[j] == '-' && p[j + 1] != ']') {
            std::string_view b = CharAt(p, j + 1);
            j += 1 + b.size();
            if (c >= a && c <= b && c.size() == a.size())
                hit = true;
        } else if (c == a) {
            hit = true;
        }
    }
    // Running off the end means there is no closing ']'. Setting ok to false makes MatchOne read
    // the '[' as a literal.
    if (j >= p.size()) {
        ok = false;
        return false;
    }
    ok = true;
    end = j + 1;
    // For '[~...]', negate inverts the hit.
    return hit != negate;
}

bool MatchOne(std::string_view t, std::string_view p) {
    // Classic backtracking over the last "*".
    std::size_t ti = 0, pi = 0;
    // starP is the pattern index just after the last '*', and starT is the text position up to
    // which that star currently consumes.
    std::size_t starP = std::string_view::npos, starT = 0;
    while (ti < t.size()) {
        std::string_view c = CharAt(t, ti);
        bool advanced = false;
        if (pi < p.size()) {
            char pc = p[pi];
            if (pc == '*') {
                starP = ++pi;
                starT = ti;
                continue;
            }
            std::size_t next = pi + 1;
            bool match = false;
            if (pc == '?') {
                match = true;
            } else if (pc == '#') {
                match = IsSingleDigit(c);
            } else if (pc == '@') {
                match = IsSingleAlpha(c);
            } else if (pc == '.') {
                match = !IsSingleAlpha(c) && !IsSingleDigit(c);
            } else if (pc == '[') {
                bool ok = false;
                match = MatchClass(p, pi, c, next, ok);
                if (!ok) {
                    match = c == "[";
                    next = pi + 1;
                }
            } else {
                // '`' escapes the byte after it. A '`' at the very end of the pattern has nothing
                // to escape, so it matches itself.
                if (pc == '`' && pi + 1 < p.size())
                    ++pi;
                std::string_view lit = CharAt(p, pi);
                match = c == lit;
                next = pi + lit.size();
            }
            if (match) {
                pi = next;
                ti += c.size();
                advanced = true;
            }
        }
        // On a mismatch, the last '*' absorbs one more text character and matching resumes just
        // after it. With no '*' seen, the text fails. Example: 'A*C' against 'ABC': 'A' matches,
        // '*' sets starT = 1, 'C' fails at 'B', the star takes 'B', then 'C' matches.
        if (!advanced) {
            if (starP == std::string_view::npos)
                return false;
            pi = starP;
            starT += CharAt(t, starT).size();
            ti = starT;
        }
    }
    // Stars left at the end match an empty remainder, so 'AB*' matches 'AB'.
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    return pi == p.size();
}

// Splits at "," that is not escaped by "`" nor inside "[...]".
std::vector<std::string_view> Alternatives(std::string_view p) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    bool inClass = false;
    for (std::size_t i = 0; i < p.size();) {
        std::size_t n = GbkCharLength(p, i);
        if (n == 0)
            n = 1;
        char c = p[i];
        // Only one-byte characters are tested, so the second byte of a GBK character is never
        // taken for ',' or a bracket.
        if (n == 1) {
            // The escape and the byte after it are skipped as a pair, so '`,' does not split the
            // pattern and '`[' does not open a class.
            if (c == '`') {
                i += 2;
                continue;
            }
            if (c == '[')
                inClass = true;
            else if (c == ']')
                inClass = false;
            else if (c == ',' && !inClass) {
                parts.push_back(p.substr(start, i - start));
                start = i + 1;
            }
        }
        i += n;
    }
    // The last part is always added: an empty pattern gives one empty alternative, and a trailing
    // ',' adds an empty one.
    parts.push_back(p.substr(start));
    return parts;
}

// True when no character of the alternative has a special meaning, so that it matches only
// itself.
bool IsLiteral(std::string_view alt) {
    for (std::size_t i = 0; i < alt.size();) {
        std::size_t n = GbkCharLength(alt, i);
        // '~' is not in this list: a leading '~' is stripped before this check, and MatchOne reads
        // any other '~' as an ordinary character.
        if (n == 1 && std::strchr("*?#@.[`", alt[i]) != nullptr)
            return false;
        i += n;
    }
    return true;
}

}  // namespace

bool WildcardMatchNoCase(std::string_view text, std::string_view pattern) {
    return WildcardPattern(pattern).Matches(text);
}

WildcardPattern::WildcardPattern(std::string_view pattern) {
    // The pattern is upper-cased once here, so Matches only has to fold the text.
    const std::string p = platform::text::GbkToUpper(pattern);
    for (std::string_view alt : Alternatives(p)) {
        Alternative entry;
        // Example: '~*.DWG' becomes a negated alternative with the text '*.DWG'.
        entry.negate = !alt.empty() && alt[0] == '~';
        if (entry.negate)
            alt.remove_prefix(1);
        entry.text = std::string(alt);
        entry.literal = IsLiteral(alt);
        alternatives_.push_back(std::move(entry));
    }
}

bool WildcardPattern::Matches(std::string_view text) const {
    std::string folded;
    bool isFolded = false;
    for (const Alternative& alt : alternatives_) {
        bool match;
        if (alt.literal) {
            // Literal alternatives skip folding the text: the lengths must be equal, then a
            // case-insensitive GBK comparison decides.
            match = text.size() == alt.text.size() && platform::text::GbkEqualNoCase(text, alt.text);
        } else {
            if (!isFolded) {
                folded = platform::text::GbkToUpper(text);
                isFolded = true;
            }
            match = MatchOne(folded, alt.text);
        }
        // A negated alternative succeeds when its pattern fails, so 'A,~B' matches any text except
        // 'B'. The first success ends the search.
        if (match != alt.negate)
            return true;
    }
    return false;
}

}  // namespace platform::cad

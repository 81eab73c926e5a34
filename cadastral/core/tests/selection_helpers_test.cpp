/*
 * Tests the string helpers of the cadastral module, which need no drawing. These are splitting on
 * a separator of any length, wildcard matching with "*" and "?", and the code-pattern match that
 * compares ASCII without case. It also checks how BuildEntityFilter turns a ";"-separated item
 * list into a result-buffer filter. Entries flattens a built filter into (type, text) pairs and
 * releases it, so the whole list is compared in one expectation.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cadastral/entity_selection.h"
#include "cadastral/string_helpers.h"
#include "platform/cad/resbuf.h"

namespace {

using cadastral::MatchCodePattern;
using cadastral::MatchWildcard;

TEST(SplitString, KeepsEmptyPiecesAndLongSeparators) {
    // The "stale" entry shows that SplitString clears its output before filling it.
    std::vector<std::string> pieces{"stale"};
    cadastral::SplitString("", ";", pieces);
    EXPECT_TRUE(pieces.empty());
    // A trailing separator yields a trailing empty piece, and two adjacent separators yield an
    // empty piece between them.
    cadastral::SplitString("a;;b;", ";", pieces);
    EXPECT_EQ(pieces, (std::vector<std::string>{"a", "", "b", ""}));
    cadastral::SplitString("x<>y<>z", "<>", pieces);
    EXPECT_EQ(pieces, (std::vector<std::string>{"x", "y", "z"}));
    cadastral::SplitString("none", ",", pieces);
    EXPECT_EQ(pieces, (std::vector<std::string>{"none"}));
}

TEST(MatchWildcard, StarsQuestionMarksAndBacktracking) {
    EXPECT_TRUE(MatchWildcard("30*", "300000"));
    EXPECT_TRUE(MatchWildcard("30*", "30"));
    EXPECT_FALSE(MatchWildcard("30*", "310000"));
    EXPECT_TRUE(MatchWildcard("3?1000", "301000"));
    EXPECT_TRUE(MatchWildcard("3?1000", "3A1000"));
    EXPECT_TRUE(MatchWildcard("*", ""));
    EXPECT_TRUE(MatchWildcard("", ""));
    EXPECT_FALSE(MatchWildcard("", "3"));
    EXPECT_TRUE(MatchWildcard("*00*1", "3000011"));  // needs a restart after the first "*"
    EXPECT_FALSE(MatchWildcard("*00*2", "3000011"));
    EXPECT_TRUE(MatchWildcard("a**", "a"));
    EXPECT_FALSE(MatchWildcard("abc", "ABC"));
    // Upper-cased in the code page: a GBK text is left as it is, ASCII compared without case.
    EXPECT_TRUE(MatchCodePattern("fw*", "Fw01"));
    EXPECT_TRUE(MatchCodePattern("房*", "房屋"));
    EXPECT_TRUE(MatchCodePattern(std::string(400, '*'), std::string(400, 'a')));
}

// Every entry is read through rstring, so only lists holding strings alone can be passed. The list
// is released here.
std::vector<std::pair<int, std::string>> Entries(resbuf* rb) {
    std::vector<std::pair<int, std::string>> out;
    for (resbuf* p = rb; p != nullptr; p = p->rbnext)
        out.emplace_back(p->restype, p->resval.rstring);
    acutRelRb(rb);
    return out;
}

// Each ";" item becomes a type (code 0), a layer (code 8), or an "<and" group of both when written
// "type,layer", with blanks trimmed. Empty items, items with more than two parts and "," alone are
// dropped, and nullptr comes back when nothing is left.
TEST(BuildEntityFilter, ItemsBecomeOrGroupsOfTypesAndLayers) {
    EXPECT_EQ(cadastral::BuildEntityFilter(""), nullptr);
    using E = std::vector<std::pair<int, std::string>>;
    EXPECT_EQ(cadastral::BuildEntityFilter(";"), nullptr);
    EXPECT_EQ(cadastral::BuildEntityFilter("a,b,c;,"), nullptr);
    EXPECT_EQ(Entries(cadastral::BuildEntityFilter("text,")), (E{{-4, "<or"}, {0, "text"}, {-4, "or>"}}));
    EXPECT_EQ(Entries(cadastral::BuildEntityFilter(" *polyline , JZD;a,b,c;,KZD;,")),
              (E{{-4, "<or"}, {-4, "<and"}, {0, "*polyline"}, {8, "JZD"}, {-4, "and>"}, {8, "KZD"}, {-4, "or>"}}));
}

}  // namespace

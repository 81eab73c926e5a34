/*
 * Tests the text helpers that copy a line's leading field, count commas and compare strings
 * exactly. It also covers the reader that turns comma-separated index lines into records up to an
 * end line, the plane distance helpers, and the check that a name can stand as a file of its own
 * inside a folder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawingutil/distances.h"
#include "drawingutil/file_names.h"
#include "drawingutil/index_ini.h"
#include "drawingutil/text_fields.h"

namespace {

// The target starts as "stale", so each expectation also shows that CopyFirstField overwrites it,
// and that a null or empty line leaves it empty.
std::string First(const char* line) {
    std::string field = "stale";
    CopyFirstField(line, field);
    return field;
}

TEST(TextFieldsTest, FirstFieldAndCommaCount) {
    // Leading blanks are skipped and the field stops at the first blank or comma, so a leading
    // comma gives an empty field. The 5000-character case shows that a long field comes back
    // whole.
    EXPECT_EQ(First("  AB X,Y"), "AB");
    EXPECT_EQ(First("XY,Z"), "XY");
    EXPECT_EQ(First(",XY"), "");
    EXPECT_EQ(First("房屋\n"), "房屋");
    EXPECT_EQ(First(""), "");
    EXPECT_EQ(First(nullptr), "");
    std::string longLine(5000, 'x');
    EXPECT_EQ(First((longLine + ",y").c_str()), longLine);

    // Adjacent commas count one each, and multi-byte text adds nothing of its own.
    EXPECT_EQ(CountCommas("a,,b,c"), 3);
    EXPECT_EQ(CountCommas("宗地,界址"), 1);
    EXPECT_EQ(CountCommas(""), 0);
    EXPECT_EQ(CountCommas(nullptr), 0);

    EXPECT_TRUE(StringEquals("JZD", "JZD"));
    // Comparison is case-sensitive: "JZD" and "jzd" differ.
    EXPECT_FALSE(StringEquals("JZD", "jzd"));
    EXPECT_TRUE(StringDiffers("JZD", "jzd"));
}

TEST(TextFieldsTest, IndexLinesUpToTheEndLine) {
    using drawingutil::IndexBlanks;
    const std::vector<std::string> lines = {"111000, 宗地 x,1.5 m,\tJZD,3000,ZD", "222000,a,b,c,d", "333000,,,,,",
                                            "End of table", "444000,a,1,b,c,d"};
    // With spaces as the only blanks, the line with just four commas yields no record. The end
    // line stops reading, so the fifth line is never seen. numberText keeps everything after the
    // second comma unsplit.
    const std::vector<drawingutil::IndexLine> spaces = drawingutil::ReadIndexLines(lines, IndexBlanks::kSpaces);
    ASSERT_EQ(spaces.size(), 2u) << "four commas make no record; the end line ends the table";
    EXPECT_EQ(spaces[0].code, "111000");
    EXPECT_EQ(spaces[0].column2, "宗地") << "a field ends at a blank";
    EXPECT_EQ(spaces[0].numberText, "1.5 m,\tJZD,3000,ZD");
    EXPECT_EQ(spaces[0].column4, "\tJZD") << "a tab is no blank in the toolkit's index";
    EXPECT_EQ(spaces[0].mapgisCode, "3000");
    EXPECT_EQ(spaces[0].featureClass, "ZD");
    EXPECT_EQ(spaces[1].code, "333000");
    EXPECT_EQ(spaces[1].featureClass, "");
    // Counting tabs as blanks strips the tab from the fourth field. An end line is matched on
    // "end" in any case, but a shorter prefix is not enough.
    const std::vector<drawingutil::IndexLine> tabs = drawingutil::ReadIndexLines(lines, IndexBlanks::kSpacesAndTabs);
    ASSERT_EQ(tabs.size(), 2u);
    EXPECT_EQ(tabs[0].column4, "JZD");
    EXPECT_TRUE(drawingutil::IsIndexEndLine("eNd"));
    EXPECT_FALSE(drawingutil::IsIndexEndLine("EN"));
}

TEST(TextFieldsTest, PlaneDistancesIgnoreHeight) {
    // Only x and y count: the 3-4-5 triangle gives 5 whatever the heights, here 100 and -7.
    EXPECT_DOUBLE_EQ(Distance2d(AcGePoint2d(0, 0), AcGePoint2d(3, 4)), 5.0);
    EXPECT_DOUBLE_EQ(PointDistance(AcGePoint3d(0, 0, 100), AcGePoint3d(3, 4, -7)), 5.0);
    EXPECT_DOUBLE_EQ(PointDistanceXY(AcGePoint2d(1, 1), 4, 5), 5.0);
}

// A name from a setting or a table stays a name of its own inside the folder it is put in.
TEST(FileNamesTest, RefusesWhatCannotNameAFileOfItsOwnInAFolder) {
    // Rejected: empty and dot-only names, any separator or drive colon, wildcard, quote and
    // redirect characters, control characters, and a trailing dot or blank.
    for (const char* bad : {"", ".", "..", "..\\..\\EVILZD", "..\\x", "a/b", "G:1", "a*", "a?", "a\"b", "a<b", "a>b",
                            "a|b", "tab\tname", "dot.", "blank ", "\x7F"})
        EXPECT_FALSE(drawingutil::IsUsableFileName(bad)) << bad;
    // A double-byte character whose trail byte is a backslash or a "|" is one character, not a separator.
    for (const char* good : {"G33010200100100", "330102001001JC00001-330102001001JC00009", "\x81\x5C", "\x81\x7C",
                             "宗地", ".hidden", "a b", "ZD_QLR"})
        EXPECT_TRUE(drawingutil::IsUsableFileName(good)) << good;
}

}  // namespace

// The framework's string: byte positions, with searches and case changes that respect GBK.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/ui/afx_string.h"

namespace {

// "\x81\x5c" is one double-byte character whose second byte is a backslash, and "\x81\x61" one
// whose second byte is a small a.
const char* const kTricky =
    "a\x81\x5c"
    "b\\c\x81\x61";

// kTricky is eight bytes: a at 0, the first double-byte character at 1 and 2, b at 3, the
// backslash at 4, c at 5 and the second double-byte character at 6 and 7. Bytes 2 and 7 look like
// a backslash and an a but are trail bytes, so each search and edit below has to step over them.
TEST(CStringTest, SearchesAndEditsNeverMisreadTrailBytes) {
    CString s(kTricky);
    EXPECT_EQ(s.GetLength(), 8);
    EXPECT_EQ(s.Find('\\'), 4);
    EXPECT_EQ(s.ReverseFind('\\'), 4);
    EXPECT_EQ(s.Find('a'), 0);
    // From position 1 the only byte equal to 'a' is the trail byte at 7, so the search finds
    // nothing.
    EXPECT_EQ(s.Find('a', 1), -1);
    EXPECT_EQ(s.Find("\\c"), 4);
    CString replaced = s;
    EXPECT_EQ(replaced.Replace('\\', '/'), 1);
    EXPECT_EQ(replaced, CString("a\x81\x5c"
                                "b/c\x81\x61"));
    CString upper = s;
    // MakeUpper changes a, b and c but not the trail byte at 7, so the second double-byte
    // character comes through unchanged.
    upper.MakeUpper();
    EXPECT_EQ(upper, CString("A\x81\x5c"
                             "B\\C\x81\x61"));
    CString trimmed("x\x81\x5c");
    // The last byte is a backslash only as part of the double-byte character, so nothing is
    // trimmed and the length stays 3.
    trimmed.TrimRight('\\');
    EXPECT_EQ(trimmed.GetLength(), 3);
    CString removed = s;
    EXPECT_EQ(removed.Remove('a'), 1);
    EXPECT_EQ(removed.GetLength(), 7);
    CString words("房屋 \\ 房屋");
    EXPECT_EQ(words.Replace("房屋", "宗地"), 2);
    EXPECT_EQ(words, CString("宗地 \\ 宗地"));
}

TEST(CStringTest, PiecesBuffersAndFormatting) {
    CString s("  宗地代码\t\r\n");
    s.Trim();
    EXPECT_EQ(s, CString("宗地代码"));
    EXPECT_EQ(s.Left(4), CString("宗地"));
    EXPECT_EQ(s.Right(4), CString("代码"));
    EXPECT_EQ(s.Mid(2, 2), CString("地"));
    EXPECT_EQ(s.Mid(50), CString(""));
    EXPECT_EQ(s.Left(-3), CString(""));
    EXPECT_EQ(CString("abc").CompareNoCase("ABC"), 0);
    EXPECT_LT(CString("abc").Compare("abd"), 0);

    CString buffer;
    char* p = buffer.GetBuffer(10);
    std::strcpy(p, "短");
    // With no length given, ReleaseBuffer takes it from the terminator; the one GBK character
    // copied in is 2 bytes.
    buffer.ReleaseBuffer();
    EXPECT_EQ(buffer.GetLength(), 2);
    buffer.Insert(0, "很");
    EXPECT_EQ(buffer, CString("很短"));
    buffer.Delete(0, 2);
    EXPECT_EQ(buffer, CString("短"));

    CString formatted;
    // As a double, 1.005 is stored slightly below itself, so %.2f gives 1.00 and not 1.01.
    formatted.Format("%s:%d %.2f", CString("面积"), 3, 1.005);
    EXPECT_EQ(formatted, CString("面积:3 1.00"));
    formatted.AppendFormat("[%s]", u"宽");
    EXPECT_EQ(formatted, CString("面积:3 1.00[宽]"));
    EXPECT_EQ(CString(u"宗地"), CString("宗地"));
}

}  // namespace

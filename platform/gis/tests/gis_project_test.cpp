/*
 * Exercises the project API end to end. A project is built with PrjNew and PrjEnterFile, its entry
 * records are edited through PrjGetEntry and PrjPutEntry, and it is saved with PrjWrite or
 * PrjWriteAs. It is then reopened with PrjOpen to check what the file kept. The test also checks
 * that freed and released handles answer 0, and that damaged files fail with a negative answer
 * where a missing file gives 0.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gis_test_root.h"
#include "platform/gis/mapprj60.h"

namespace {

using GisProjectTest = GisTestRoot;

TEST_F(GisProjectTest, EntriesKeepTitlesAndPathsAsEntered) {
    ASSERT_TRUE(CreateDirectoryA("C:\\out", nullptr));
    // The project is written into a folder with a non-ASCII name.
    ASSERT_TRUE(CreateDirectoryA("C:\\out\\工程", nullptr));
    const short project = PrjNew(0);
    ASSERT_GT(project, 0);
    // PrjEnterFile answers the 1-based position the file takes: position 0 gives 1.
    EXPECT_EQ(PrjEnterFile(project, 0, "C:\\out\\点\\a.wt", 0, PRJ_ENTER_REPLACE), 1);
    PRJ_ENTRY entry{};
    // The record is read, changed and put back; after reopening, the same title and byte must come
    // back.
    ASSERT_GT(PrjGetEntry(project, 0, &entry), 0);
    std::strcpy(entry.title, "界址点乗");
    entry.rest[5] = 0x5C;
    ASSERT_GT(PrjPutEntry(project, 0, &entry, 0), 0);
    // With one entry, position 7 lies past the end, so the file goes to position 1 and the answer
    // is 2.
    EXPECT_EQ(PrjEnterFile(project, 7, "lines\\b.wl", 0, PRJ_ENTER_REPLACE), 2) << "past the end appends";
    // Position 1 now exists, so only its path is replaced and the answer stays 2.
    EXPECT_EQ(PrjEnterFile(project, 1, "lines\\c.wl", 0, PRJ_ENTER_REPLACE), 2)
        << "an existing position takes the new path";
    // A new project has no file path until PrjSetPath gives it one.
    EXPECT_EQ(PrjWrite(project, 0), 0) << "no path yet";
    ASSERT_GT(PrjSetPath(project, "C:\\out\\工程\\city.mpj"), 0);
    ASSERT_GT(PrjWrite(project, 0), 0);
    ASSERT_GT(PrjWriteAs(project, "C:\\copy.mpj"), 0);
    // Writing into a folder that does not exist answers 0.
    EXPECT_EQ(PrjWriteAs(project, "C:\\missing\\copy.mpj"), 0);
    EXPECT_EQ(PrjFree(project), 1);
    // A second free of the same handle answers 0.
    EXPECT_EQ(PrjFree(project), 0);

    // The letter case differs from the path that was written, yet the project opens.
    const short opened = PrjOpen("c:\\OUT\\工程\\City.mpj", 0, 0);
    ASSERT_GT(opened, 0);
    ASSERT_EQ(PrjGetCount(opened), 2);
    // An absolute entry comes back as entered.
    EXPECT_STREQ(PrjGetFilePath(opened, 0), "C:\\out\\点\\a.wt");
    // A relative entry is read from the project's folder.
    EXPECT_STREQ(PrjGetFilePath(opened, 1), "c:\\OUT\\工程\\lines\\c.wl");
    // Index 2 is past the two entries.
    EXPECT_EQ(PrjGetFilePath(opened, 2), nullptr);
    PRJ_ENTRY read{};
    ASSERT_GT(PrjGetEntryAt(opened, 0, &read), 0);
    EXPECT_STREQ(read.title, "界址点乗");
    EXPECT_EQ(read.rest[5], 0x5C);
    EXPECT_EQ(PrjGetEntryAt(opened, 2, &read), 0);
    EXPECT_EQ(PrjRelease(opened), 1);

    // Missing and damaged projects do not open; a freed handle answers 0.
    EXPECT_EQ(PrjOpen("C:\\none.mpj", 0, 0), 0);
    // The copy written by PrjWriteAs is read from the host side through the mapped root.
    std::string bytes = dero::testing::ReadFile(OnC("copy.mpj"));
    ASSERT_FALSE(bytes.empty());
    // Every 37th prefix, the empty file included, must fail with a negative answer, unlike the 0
    // for a missing file.
    for (std::size_t size = 0; size < bytes.size(); size += 37) {
        dero::testing::WriteFile(OnC("cut.mpj"), bytes.substr(0, size));
        EXPECT_LT(PrjOpen("C:\\cut.mpj", 0, 0), 0);
    }
    // One bit flipped in the middle byte must be caught as well.
    bytes[bytes.size() / 2] ^= 1;
    dero::testing::WriteFile(OnC("cut.mpj"), bytes);
    EXPECT_LT(PrjOpen("C:\\cut.mpj", 0, 0), 0);
    // opened was released above, so its handle answers 0 to queries and edits alike.
    EXPECT_EQ(PrjGetCount(opened), 0);
    EXPECT_EQ(PrjEnterFile(opened, 0, "x", 0, PRJ_ENTER_REPLACE), 0);
}

// Entered in place, a file takes over the entry's record; inserted, it comes before the entry with
// a blank record of its own. Another mode enters nothing.
TEST_F(GisProjectTest, FilesAreEnteredInPlaceOrBeforeAsTheModeSays) {
    const short project = PrjNew(0);
    ASSERT_GT(project, 0);
    // Appends at position 99, past any end, then puts a title on that new entry; the checks below
    // show that the record lands on the file just entered, although PrjPutEntry is passed 0.
    auto titled = [&](const char* path, const char* title) {
        ASSERT_GT(PrjEnterFile(project, 99, path, 0, PRJ_ENTER_REPLACE), 0);
        PRJ_ENTRY entry{};
        std::strcpy(entry.title, title);
        ASSERT_GT(PrjPutEntry(project, 0, &entry, 0), 0);
    };
    titled("a.wt", "点");
    titled("b.wl", "线");
    // Replacing position 0 keeps a.wt's record, so c.wt reads back with a.wt's title.
    EXPECT_EQ(PrjEnterFile(project, 0, "c.wt", 0, PRJ_ENTER_REPLACE), 1);
    // Inserting at 1 pushes b.wl to position 2 and gives d.wl a blank record; the answer is d.wl's
    // 1-based position, 2.
    EXPECT_EQ(PrjEnterFile(project, 1, "d.wl", 0, PRJ_ENTER_INSERT), 2);
    // There are three entries now, so position 3 is past the end and e.wp goes last, at position
    // 4.
    EXPECT_EQ(PrjEnterFile(project, 3, "e.wp", 0, PRJ_ENTER_INSERT), 4) << "past the end appends";
    // These two mode values enter nothing and answer 0.
    for (LONG mode : {1, -2})
        EXPECT_EQ(PrjEnterFile(project, 0, "f.wt", 0, mode), 0) << mode;
    ASSERT_GT(PrjWriteAs(project, "C:\\modes.mpj"), 0);
    PrjFree(project);

    const short opened = PrjOpen("C:\\modes.mpj", 0, 0);
    ASSERT_EQ(PrjGetCount(opened), 4);
    // Relative entries come back joined to the folder of C:\modes.mpj.
    const char* paths[] = {"C:\\c.wt", "C:\\d.wl", "C:\\b.wl", "C:\\e.wp"};
    const char* titles[] = {"点", "", "线", ""};
    for (LONG i = 0; i < 4; ++i) {
        PRJ_ENTRY read{};
        EXPECT_STREQ(PrjGetFilePath(opened, i), paths[i]) << i;
        ASSERT_GT(PrjGetEntryAt(opened, i, &read), 0);
        EXPECT_STREQ(read.title, titles[i]) << i;
    }
    PrjFree(opened);
}

}  // namespace

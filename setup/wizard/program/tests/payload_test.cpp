// The files appended to the setup program: mkpayload's round trip, and directories that must not
// be believed (names leaving the work folder, negative counts, data outside the file, a file
// shorter than a directory), which write nothing at all.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/text/encoding.h"
#include "platform/win/root.h"
#include "setup/program/payload_directory.h"
#include "testing/files.h"
#include "testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using dero::testing::ReadFile;
using dero::testing::WriteFile;

// One directory entry. Its name goes into a name field. Its bytes are appended only when the name
// is a payload entry, but its size is written as the count either way.
struct Slot {
    std::u16string name;
    std::string bytes;
};

// Writes the low 32 bits of value little-endian into out[at..at+3], so negatives keep their two's
// complement: -4 becomes FC FF FF FF. out must already hold at+4 bytes.
void PutInt32(std::string& out, std::size_t at, std::int64_t value) {
    const auto v = static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A program file with the slots appended; counts and the first offset can be forged.
std::string Program(const std::string& code, const std::vector<Slot>& slots, std::map<int, std::int64_t> counts = {},
                    std::optional<std::int64_t> offset = {}) {
    std::string file = code;
    // Directory of 4356 bytes: 128 leading zero bytes, then 32 name fields of 128 bytes (64 UTF-16
    // units) up to 4224, then 32 four-byte counts up to 4352, then the four-byte data offset.
    std::string directory(4356, '\0');
    for (std::size_t s = 0; s < slots.size(); ++s) {
        // Only payload entries add data, yet the count below is recorded for every slot, so a
        // 4-character name with count 4 has nothing behind it.
        if (Setup::IsPayloadEntry(slots[s].name))
            file += slots[s].bytes;  // empty slots have no data
        // Names are cut at 64 units and stored UTF-16LE. For example, slot 1, unit 2 starts at
        // byte 128+128+4 = 260.
        for (std::size_t i = 0; i < slots[s].name.size() && i < 64; ++i) {
            directory[128 + s * 128 + 2 * i] = static_cast<char>(slots[s].name[i] & 0xFF);
            directory[128 + s * 128 + 2 * i + 1] = static_cast<char>(slots[s].name[i] >> 8);
        }
        PutInt32(directory, 4224 + s * 4, static_cast<std::int64_t>(slots[s].bytes.size()));
    }
    // Forged counts are written after the real ones and may name slots past the given list, e.g.
    // slot 5 when only one slot exists.
    for (auto [slot, count] : counts)
        PutInt32(directory, 4224 + static_cast<std::size_t>(slot) * 4, count);
    // By default the data start right after the code, which is where the first payload bytes were
    // appended.
    PutInt32(directory, 4352, offset ? *offset : static_cast<std::int64_t>(code.size()));
    return file + directory;
}

class PayloadTest : public ::testing::Test {
protected:
    // The C: of the Windows paths maps to root/c under the temp folder. Setup and Temp must exist
    // to hold the program and the work folder.
    void SetUp() override {
        platform::win::SetRoot(folder_.path() + "/root");
        fs::create_directories(C("Setup"));
        fs::create_directories(C("Temp"));
    }
    // Clears the root so that later tests do not resolve paths into this test's folder.
    void TearDown() override { platform::win::SetRoot(""); }
    std::string C(const std::string& rest) const { return folder_.path() + "/root/c/" + rest; }
    // Every file and folder of the test's folder, which holds the root and nothing beside it.
    std::map<std::string, std::string> Tree() const {
        std::map<std::string, std::string> tree;
        // Folders are recorded as "<folder>", so even a newly created empty folder changes the
        // tree.
        for (const auto& entry : fs::recursive_directory_iterator(folder_.path()))
            tree[entry.path().string()] = entry.is_regular_file() ? ReadFile(entry.path()) : "<folder>";
        return tree;
    }
    int Extract(Setup::PayloadPaths* paths, int* count) {
        return Setup::ExtractAppendedPayload(u"C:\\Setup\\setup.exe", u"C:\\Temp\\derosetup", paths, count);
    }
    dero::testing::TempFolder folder_{"payload"};
};

TEST_F(PayloadTest, MkpayloadAppendsFilesThatExtractByTheirSlots) {
    WriteFile(C("Setup/program"), std::string(5000, 'P'));
    WriteFile(C("src/agreement.txt"), "许可协议\r\n");
    WriteFile(C("src/water.bmp"), "BMwater");
    WriteFile(C("src/head.bmp"), std::string(70000, 'h'));  // longer than one buffer
    WriteFile(C("src/abcd"), "four");
    // A plain path keeps its own file name as the entry name; name=path gives the entry that name
    // instead.
    const std::string tool = MKPAYLOAD_PATH;
    const std::string run = tool + " " + C("Setup/program") + " " + C("Setup/setup.exe") + " " +
                            C("src/agreement.txt") + " __bitmapwater__.bmp=" + C("src/water.bmp") +
                            " __bitmaphead__.bmp=" + C("src/head.bmp");
    ASSERT_EQ(std::system(run.c_str()), 0);
    // A name setup would skip, a folder in the name, and a 33rd file are refused.
    EXPECT_NE(std::system(
                  (tool + " " + C("Setup/program") + " " + C("x.exe") + " " + C("src/abcd") + " 2>/dev/null").c_str()),
              0);
    EXPECT_NE(std::system(
                  (tool + " " + C("Setup/program") + " " + C("x.exe") + " 'a\\b.txt=" + C("src/abcd") + "' 2>/dev/null")
                      .c_str()),
              0);
    std::string many;
    for (int i = 0; i < 33; ++i)
        many += " file" + std::to_string(i) + ".txt=" + C("src/abcd");
    EXPECT_NE(std::system((tool + " " + C("Setup/program") + " " + C("x.exe") + many + " 2>/dev/null").c_str()), 0);
    // None of the three refused runs may leave an output file behind.
    EXPECT_FALSE(fs::exists(C("x.exe")));

    // A longer stale file in the work folder checks that extraction replaces it whole instead of
    // overwriting only its start.
    WriteFile(C("Temp/derosetup/agreement.txt"), "an older agreement, longer than the new one");
    Setup::PayloadPaths paths;
    int count = -1;
    ASSERT_EQ(Extract(&paths, &count), 1);
    EXPECT_EQ(count, 1) << "the two wizard pictures are not counted";
    EXPECT_EQ(paths[0], u"C:\\Temp\\derosetup\\agreement.txt");
    // Slots follow argument order: agreement is 0, water 1, head 2, and slot 3 is unused.
    EXPECT_EQ(paths[2], u"C:\\Temp\\derosetup\\__bitmaphead__.bmp");
    EXPECT_TRUE(paths[3].empty());
    EXPECT_EQ(ReadFile(C("Temp/derosetup/agreement.txt")), "许可协议\r\n");
    EXPECT_EQ(ReadFile(C("Temp/derosetup/__bitmapwater__.bmp")), "BMwater");
    EXPECT_EQ(ReadFile(C("Temp/derosetup/__bitmaphead__.bmp")), std::string(70000, 'h'));
    // The output is the program, each file's bytes in order (the agreement is 14 UTF-8 bytes),
    // then one directory.
    EXPECT_EQ(fs::file_size(C("Setup/setup.exe")), 5000u + std::string("许可协议\r\n").size() + 7u + 70000u + 4356u);

    // Names of 4 characters are empty slots; 5 are files.
    WriteFile(C("Setup/setup.exe"), Program("code", {{u"abcd", "1234"}, {u"abcde", "xyz"}}));
    // Reset so that paths left by the first extraction cannot satisfy these checks.
    paths = {};
    ASSERT_EQ(Extract(&paths, &count), 1);
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(fs::exists(C("Temp/derosetup/abcd")));
    EXPECT_EQ(ReadFile(C("Temp/derosetup/abcde")), "xyz");
}

TEST_F(PayloadTest, ADirectoryThatCannotBeBelievedWritesNothing) {
    const std::string code(6000, 'c');
    // Each case is written over setup.exe in turn. In "a count past the directory", 5000 bytes are
    // claimed from offset 6000 in a file of only 6000+4+4356 = 10360 bytes.
    const std::vector<std::pair<const char*, std::string>> hostile = {
        {"a parent folder", Program(code, {{u"..\\evil.txt", "evil"}})},
        {"a Linux parent", Program(code, {{u"../../evil.txt", "evil"}})},
        {"a drive", Program(code, {{u"C:evil.txt", "evil"}})},
        {"a sub-folder", Program(code, {{u"good.txt", "good"}, {u"sub\\evil.txt", "evil"}})},
        {"only dots", Program(code, {{u".....", "evil"}})},
        {"a control character", Program(code, {{u"evil\n.txt", "evil"}})},
        {"a negative count", Program(code, {{u"good.txt", "good"}, {u"evil.txt", "evil"}}, {{1, -4}})},
        {"a negative count in an empty slot", Program(code, {{u"good.txt", "good"}}, {{5, -1}})},
        {"a count past the directory", Program(code, {{u"good.txt", "good"}}, {{0, 5000}})},
        {"a huge count", Program(code, {{u"good.txt", "good"}, {u"evil.txt", "evil"}}, {{1, 0x7FFFFFFF}})},
        {"an offset past the end", Program(code, {{u"good.txt", "good"}}, {}, 1 << 30)},
        {"a negative offset", Program(code, {{u"good.txt", "good"}}, {}, -100)},
        {"a file under a directory", std::string(4355, 'x')},
        {"a program without a payload", std::string(20000, '\x41')},
    };
    for (const auto& [what, bytes] : hostile) {
        WriteFile(C("Setup/setup.exe"), bytes);
        // The snapshot covers the whole temp folder, so any file or folder created anywhere under
        // the root fails the comparison.
        const auto before = Tree();
        Setup::PayloadPaths paths;
        int count = -1;
        EXPECT_EQ(Extract(&paths, &count), 0) << what;
        EXPECT_EQ(count, 0) << what;
        EXPECT_EQ(Tree(), before) << what << ": something was written";
        // A refusal must leave every path empty as well as count zero.
        for (const auto& p : paths)
            EXPECT_TRUE(p.empty()) << what;
    }
    Setup::PayloadPaths paths;
    int count = -1;
    // A missing program also yields 0 and must not even create the work folder.
    EXPECT_EQ(Setup::ExtractAppendedPayload(u"C:\\Setup\\missing.exe", u"C:\\Temp\\derosetup", &paths, &count), 0);
    EXPECT_FALSE(fs::exists(C("Temp/derosetup")));
}

TEST_F(PayloadTest, AFileThatCannotBeWrittenKeepsItsBytesFromTheNext) {
    // U+4E00 is in GBK; U+0E01 (Thai) is not and becomes '?', which no file name may hold.
    WriteFile(C("Setup/setup.exe"),
              Program("code", {{u"一二三四五.txt", "first"}, {u"\u0e01bad.txt", "lost"}, {u"after.txt", "third"}}));
    Setup::PayloadPaths paths;
    int count = -1;
    // The unwritable name gets no path and is not counted. Its bytes are still skipped, so
    // after.txt receives "third" and not "lost".
    ASSERT_EQ(Extract(&paths, &count), 1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(ReadFile(C("Temp/derosetup/" + platform::text::Utf16ToUtf8(u"一二三四五.txt"))), "first");
    EXPECT_TRUE(paths[1].empty());
    EXPECT_EQ(ReadFile(C("Temp/derosetup/after.txt")), "third");
    EXPECT_EQ(paths[2], u"C:\\Temp\\derosetup\\after.txt");
}

}  // namespace

/*
 * Tests the emulated Win32 time calls: converting DOS date and time words to FILETIME, shifting
 * local time to UTC under the process TZ, and stamping files through SetFileTime and
 * SetFileInformationByHandle, checked against the host's stat results. A second test checks that
 * thread-local slots keep a separate value in each thread. The tests convert with
 * DosDateTimeToFileTime and reuse that value to stamp a file, so the file checks depend on the
 * conversion passing.
 */
#include "platform/win/file_times.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <thread>

#include "platform/win/file_handles.h"
#include "platform/win/thread_slots.h"
#include "temp_root.h"

namespace {

// Joins the two 32-bit halves into one count of 100-nanosecond ticks, so times can be compared and
// offset as plain integers.
ULONGLONG Ticks(const FILETIME& t) { return (ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

class FileTimesTest : public TempRoot {};

TEST_F(FileTimesTest, DosTimesConvertAndStampFiles) {
    FILETIME time{};
    // 2001-02-03 04:05:06 = 981173106 seconds after 1970.
    ASSERT_TRUE(DosDateTimeToFileTime(WORD((21 << 9) | (2 << 5) | 3), WORD((4 << 11) | (5 << 5) | 3), &time));
    // 116444736000000000 is the well-known tick count from 1601 to 1970, and seconds are scaled by
    // 10^7 ticks.
    EXPECT_EQ(Ticks(time), 981173106ULL * 10000000 + 116444736000000000ULL);
    // Month 13 in bits 5 to 8 is out of range, so the conversion must fail.
    EXPECT_FALSE(DosDateTimeToFileTime(WORD((21 << 9) | (13 << 5) | 3), 0, &time));
    // Day 0 in the low five bits is invalid.
    EXPECT_FALSE(DosDateTimeToFileTime(WORD((21 << 9) | (2 << 5)), 0, &time));

    // TZ is saved and restored below so the forced zone does not leak into later tests.
    const char* saved = getenv("TZ");
    const std::string savedZone = saved ? saved : "";
    // In POSIX TZ syntax "CST-8" is eight hours east of UTC, so local minus UTC must be exactly
    // eight hours of ticks.
    setenv("TZ", "CST-8", 1);
    tzset();
    FILETIME local = time, utc{};
    ASSERT_TRUE(DosDateTimeToFileTime(WORD((21 << 9) | (2 << 5) | 3), WORD((4 << 11) | (5 << 5) | 3), &local));
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &utc));
    EXPECT_EQ(Ticks(local) - Ticks(utc), 8ULL * 3600 * 10000000);
    if (saved)
        setenv("TZ", savedZone.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();

    WriteFile(root() + "/c/stamped.txt", "x");
    HANDLE file = CreateFileW(u"C:\\stamped.txt", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Sets creation and last-write times and leaves last-access alone (null).
    EXPECT_TRUE(SetFileTime(file, &time, nullptr, &time));
    CloseHandle(file);
    struct stat info {};
    ASSERT_EQ(0, ::stat((root() + "/c/stamped.txt").c_str(), &info));
    EXPECT_EQ(info.st_mtime, 981173106);
    // The handle was closed just above, so the call must be rejected.
    EXPECT_FALSE(SetFileTime(file, nullptr, nullptr, &time));

    // Time and read-only through one handle: a zero time and zero attributes are left alone.
    file = CreateFileW(u"C:\\stamped.txt", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    FILE_BASIC_INFO basic{};
    // 20000000 ticks is two seconds, so the file's mtime must move from 981173106 to 981173108.
    basic.LastWriteTime.QuadPart = static_cast<LONGLONG>(Ticks(time) + 20000000);
    basic.FileAttributes = FILE_ATTRIBUTE_READONLY;
    EXPECT_TRUE(SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic));
    // A buffer one byte short of FILE_BASIC_INFO is refused with ERROR_INVALID_PARAMETER.
    EXPECT_FALSE(SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic - 1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    basic = {};
    EXPECT_TRUE(SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic));
    CloseHandle(file);
    ASSERT_EQ(0, ::stat((root() + "/c/stamped.txt").c_str(), &info));
    EXPECT_EQ(info.st_mtime, 981173108);
    EXPECT_TRUE(GetFileAttributesW(u"C:\\stamped.txt") & FILE_ATTRIBUTE_READONLY);
    file = CreateFileW(u"C:\\stamped.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    // A handle opened only for reading cannot change attributes, so the file stays read-only.
    EXPECT_FALSE(SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic));  // not open for writing
    CloseHandle(file);
}

TEST(ThreadSlots, EachThreadSeesItsOwnValue) {
    const DWORD slot = TlsAlloc();
    ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
    int mine = 0, theirs = 0;
    EXPECT_TRUE(TlsSetValue(slot, &mine));
    std::thread([&] {
        // A new thread sees null in a slot it has never set.
        EXPECT_EQ(TlsGetValue(slot), nullptr);
        TlsSetValue(slot, &theirs);
        EXPECT_EQ(TlsGetValue(slot), &theirs);
    }).join();
    EXPECT_EQ(TlsGetValue(slot), &mine);
    EXPECT_TRUE(TlsFree(slot));
    // Once freed, the slot accepts no more values.
    EXPECT_FALSE(TlsSetValue(slot, &mine));
    const DWORD again = TlsAlloc();
    EXPECT_EQ(TlsGetValue(again), nullptr);  // a reused slot starts empty
    TlsFree(again);
}

}  // namespace

/*
 * Tests that the emulated shell, process table, registry and token calls answer as a fresh machine
 * would, given the facts each test first writes through Machine. The tests call the Win32
 * functions directly and compare three things: the strings they return, the process snapshot, and
 * the event list that ReadEvents returns. In the expected event lists, failed calls leave no entry
 * and successful ones appear in call order.
 */
#include "platform/win/shell.h"

#include <filesystem>

#include "platform/text/encoding.h"
#include "platform/win/file_handles.h"
#include "platform/win/machine.h"
#include "platform/win/path_mapping.h"
#include "platform/win/processes.h"
#include "platform/win/registry.h"
#include "platform/win/security.h"
#include "temp_root.h"

namespace {

// Fixture over TempRoot, which supplies root() and WriteFile. Machine stores the machine
// description as UTF-8 in machine.txt at the root, one "key = value" line per fact, as the tests
// write them.
class ShellTest : public TempRoot {
protected:
    void Machine(const std::u16string& facts) {
        WriteFile(root() + "/machine.txt", platform::text::Utf16ToUtf8(facts));
    }
};

// Reads one value under the Shell Folders key of the given hive. A missing key or value comes back
// as a marker string, so EXPECT_EQ reports a mismatch instead of the test failing on a null.
std::u16string ShellFolder(HKEY root, const char16_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0, KEY_READ,
                      &key) != ERROR_SUCCESS)
        return u"<no key>";
    char16_t buffer[MAX_PATH] = {};
    // RegQueryValueExW takes the size in bytes, not characters. The buffer is zero-filled so the
    // u16string constructor finds a terminator after a shorter value.
    DWORD size = sizeof buffer;
    const LONG result = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? std::u16string(buffer) : u"<no value>";
}

// The running processes' file names and each one's module paths, from a snapshot.
std::vector<std::pair<std::u16string, std::vector<std::u16string>>> Snapshot() {
    std::vector<std::pair<std::u16string, std::vector<std::u16string>>> result;
    const HANDLE processes = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    // Each process gets a module snapshot of its own. If that snapshot yields nothing, the process
    // is listed with an empty module list.
    for (BOOL more = Process32FirstW(processes, &entry); more; more = Process32NextW(processes, &entry)) {
        std::vector<std::u16string> modules;
        const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, entry.th32ProcessID);
        MODULEENTRY32W module{};
        module.dwSize = sizeof module;
        for (BOOL next = Module32FirstW(snapshot, &module); next; next = Module32NextW(snapshot, &module))
            modules.push_back(module.szExePath);
        CloseHandle(snapshot);
        result.emplace_back(entry.szExeFile, modules);
    }
    // A completed walk ends with ERROR_NO_MORE_FILES from Process32NextW. Checking it tells an
    // exhausted table from a walk that failed partway.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    CloseHandle(processes);
    return result;
}

}  // namespace

TEST_F(ShellTest, SpecialFoldersAreAFreshMachines) {
    // The non-ASCII user name checks that profile paths carry it both in the UTF-16 answers and in
    // the UTF-8 host directory below.
    Machine(u"user = 测绘员\n");
    WCHAR path[MAX_PATH];
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_PROGRAM_FILES, FALSE));
    EXPECT_EQ(std::u16string(path), u"C:\\Program Files");
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_DESKTOPDIRECTORY, FALSE));
    EXPECT_EQ(std::u16string(path), u"C:\\Users\\测绘员\\Desktop");
    // Drive C: maps to root()/c on the host, and the desktop folder must already exist there.
    EXPECT_TRUE(std::filesystem::is_directory(root() + platform::text::Utf16ToUtf8(u"/c/Users/测绘员/Desktop")));
    // A folder id the emulation does not know makes the call fail rather than return a path.
    EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, path, 0x3F, FALSE));

    // What the installer reads from the registry agrees with what the shell answers.
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_PROGRAMS, FALSE));
    // The Shell Folders value in the registry must equal what SHGetSpecialFolderPathW gave for the
    // same folder.
    EXPECT_EQ(ShellFolder(HKEY_CURRENT_USER, u"Programs"), std::u16string(path));
    EXPECT_EQ(ShellFolder(HKEY_CURRENT_USER, u"Fonts"), u"C:\\Windows\\Fonts");
    EXPECT_EQ(ShellFolder(HKEY_LOCAL_MACHINE, u"Common AppData"), u"C:\\ProgramData");
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_APPDATA, FALSE));
    EXPECT_TRUE(std::filesystem::is_directory(
        platform::win::MapToLinux(std::u16string(path) + u"\\Microsoft\\Internet Explorer\\Quick Launch")));
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_SYSTEM, FALSE));
    EXPECT_EQ(std::u16string(path), u"C:\\Windows\\system32");
}

TEST_F(ShellTest, LaunchesJoinTheProcessTableAndTheEvents) {
    // Two running processes, the first with one extra module. Their order here is their order in
    // the snapshot.
    Machine(
        u"process = C:\\Program Files\\ZWCAD 2009\\ZWCAD.EXE\nmodule = C:\\Program Files\\ZWCAD "
        u"2009\\zwdb.dll\n"
        u"process = C:\\Windows\\explorer.exe\n");
    // The launch targets only need to exist as files for the calls below to find them.
    WriteFile(root() + "/c/Windows/system32/cmd.exe", "MZ");
    WriteFile(root() + "/c/Program Files/Dero/setup.exe", "MZ");
    WriteFile(root() + "/c/Temp/go.bat", "@echo off");

    // CreateProcessW may write into the command line, so it is a writable array. "cmd" without
    // extension resolves to cmd.exe, which the event list shows quoted with its full name.
    WCHAR line[] = u"C:\\Windows\\system32\\cmd /c C:\\Temp\\derodel.bat";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(
        CreateProcessW(nullptr, line, nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &startup, &info));
    EXPECT_TRUE(CloseHandle(info.hThread));
    // An unquoted path containing a space still resolves to setup.exe. The rest of the line
    // becomes its arguments, as the second launch event shows.
    WCHAR spaced[] = u"C:\\Program Files\\Dero\\setup.exe /p 地籍 /nologo";
    // A null PROCESS_INFORMATION is accepted; the launch still joins the table and the events.
    ASSERT_TRUE(CreateProcessW(nullptr, spaced, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, nullptr));
    WCHAR missing[] = u"C:\\Windows\\nothing.exe";
    // A missing image fails with ERROR_FILE_NOT_FOUND and adds neither a process nor an event.
    EXPECT_FALSE(CreateProcessW(nullptr, missing, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // A result above 32 means success. The relative name go.bat is resolved against the directory
    // argument and logged as C:\Temp\go.bat.
    EXPECT_GT(reinterpret_cast<std::intptr_t>(
                  ShellExecuteW(nullptr, u"open", u"go.bat", nullptr, u"C:\\Temp", SW_SHOWNORMAL)),
              32);
    // A missing file in an existing directory gives SE_ERR_FNF, while a missing directory gives
    // SE_ERR_PNF.
    EXPECT_EQ(
        reinterpret_cast<std::intptr_t>(ShellExecuteW(nullptr, nullptr, u"C:\\Temp\\gone.bat", nullptr, nullptr, 1)),
        SE_ERR_FNF);
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(ShellExecuteW(nullptr, nullptr, u"C:\\No\\x.exe", nullptr, nullptr, 1)),
              SE_ERR_PNF);
    WriteFile(root() + "/c/Windows/Fonts/simsun.ttc", "font");
    // AddFontResourceW returns the number of fonts added: 1 for the existing file, 0 for the
    // missing one, which is also not logged.
    EXPECT_EQ(AddFontResourceW(u"C:\\Windows\\Fonts\\simsun.ttc"), 1);
    EXPECT_EQ(AddFontResourceW(u"C:\\Windows\\Fonts\\none.ttf"), 0);
    // SHCNF_PATHW | SHCNF_FLUSH appears in the event as 0x1005.
    SHChangeNotify(SHCNE_ALLEVENTS, SHCNF_PATHW | SHCNF_FLUSH, u"C:\\Users\\Administrator\\Desktop\\地籍.lnk", nullptr);

    const auto processes = Snapshot();
    // Four entries: the two machine processes, then the two CreateProcessW launches. The
    // ShellExecuteW call adds none, and entry 1 is the machine's second process.
    ASSERT_EQ(processes.size(), 4u);
    EXPECT_EQ(processes[0].first, u"ZWCAD.EXE");
    // The module list starts with the image itself, followed by the modules the machine facts gave
    // it.
    EXPECT_EQ(processes[0].second, (std::vector<std::u16string>{u"C:\\Program Files\\ZWCAD 2009\\ZWCAD.EXE",
                                                                u"C:\\Program Files\\ZWCAD 2009\\zwdb.dll"}));
    EXPECT_EQ(processes[2].first, u"cmd.exe");
    EXPECT_EQ(processes[3].first, u"setup.exe");

    // Ending a process needs the right to; it then leaves the table.
    const HANDLE watcher = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, info.dwProcessId);
    // This handle carries only PROCESS_QUERY_INFORMATION.
    ASSERT_NE(watcher, nullptr);
    // Without PROCESS_TERMINATE the call is refused with ERROR_ACCESS_DENIED and logs nothing.
    EXPECT_FALSE(TerminateProcess(watcher, 1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(TerminateProcess(info.hProcess, 9));
    // The process has already left the table, so a second terminate through the same handle fails.
    EXPECT_FALSE(TerminateProcess(info.hProcess, 9));
    EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, FALSE, info.dwProcessId), nullptr);
    // Once the process has ended, its id no longer yields a module snapshot.
    EXPECT_EQ(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, info.dwProcessId), INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(watcher));
    EXPECT_TRUE(CloseHandle(info.hProcess));
    // A handle closes once; the second close fails.
    EXPECT_FALSE(CloseHandle(info.hProcess));
    // Back to three: the terminated cmd.exe entry is gone.
    EXPECT_EQ(Snapshot().size(), 3u);

    const std::string id = std::to_string(info.dwProcessId);
    // Events in call order. The terminate entry carries the process id, the image path and the
    // exit code 9.
    EXPECT_EQ(platform::win::ReadEvents(),
              (std::vector<std::u16string>{
                  u"launch \"C:\\Windows\\system32\\cmd.exe\" /c C:\\Temp\\derodel.bat",
                  u"launch \"C:\\Program Files\\Dero\\setup.exe\" /p 地籍 /nologo",
                  u"shell open \"C:\\Temp\\go.bat\"",
                  u"font \"C:\\Windows\\Fonts\\simsun.ttc\"",
                  u"notify 0x7FFFFFFF 0x1005 \"C:\\Users\\Administrator\\Desktop\\地籍.lnk\"",
                  platform::text::Utf8ToUtf16("terminate " + id + " \"C:\\Windows\\system32\\cmd.exe\" 9"),
              }));
}

TEST_F(ShellTest, TokenElevationAndRestartRequests) {
    // The machine fact 3 is read back below as TokenElevationTypeLimited.
    Machine(u"elevation = 3\n");
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    DWORD type = 0, length = 0;
    // length reports the size of the answer, here 4 bytes for the DWORD.
    ASSERT_TRUE(GetTokenInformation(token, TokenElevationType, &type, sizeof type, &length));
    EXPECT_EQ(type, static_cast<DWORD>(TokenElevationTypeLimited));
    EXPECT_EQ(length, 4u);
    // A 2-byte buffer is smaller than those 4 bytes, so the call fails with
    // ERROR_INSUFFICIENT_BUFFER.
    EXPECT_FALSE(GetTokenInformation(token, TokenElevationType, &type, 2, &length));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    TOKEN_PRIVILEGES privileges{};
    // The token was opened with TOKEN_QUERY only, so adjusting it is refused before the empty
    // privilege list is even looked at.
    EXPECT_FALSE(AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(token);

    // Without the shutdown privilege enabled, no restart is requested.
    EXPECT_FALSE(ExitWindowsEx(EWX_REBOOT, 0));
    // ExitWindowsEx refuses with ERROR_PRIVILEGE_NOT_HELD while shutdown is not enabled on the
    // token.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRIVILEGE_NOT_HELD));
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token));
    LUID luid{};
    EXPECT_FALSE(LookupPrivilegeValueW(nullptr, u"SeNoSuchPrivilege", &luid));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_SUCH_PRIVILEGE));
    ASSERT_TRUE(LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &luid));
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Luid = luid;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    // Presetting 99 shows that a successful AdjustTokenPrivileges sets the last error to 0 and
    // does not leave it untouched.
    SetLastError(99);
    ASSERT_TRUE(AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), 0u);
    CloseHandle(token);
    // The enabled privilege outlives the closed token handle. The restart is then logged with
    // flags 0x2 (EWX_REBOOT); the logoff is logged with flags 0x0 and its reason passed through
    // unchanged.
    EXPECT_TRUE(ExitWindowsEx(EWX_REBOOT, 0));
    EXPECT_TRUE(ExitWindowsEx(EWX_LOGOFF, 0x40000));
    EXPECT_EQ(platform::win::ReadEvents(),
              (std::vector<std::u16string>{u"restart flags=0x2 reason=0x0", u"logoff flags=0x0 reason=0x40000"}));
}

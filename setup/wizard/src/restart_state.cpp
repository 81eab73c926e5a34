/*
 * Keeps the state of a run that needs a reboot: a text file, restart.def, in the program folder,
 * and a RunOnce value that starts the program again. WriteRestartState writes the file, sets the
 * value and offers to reboot. On the next start RestartPending sees the file, the progress page
 * refills its choice with ReadRestartState and then removes it with DeleteRestartState. The file
 * holds a marker line, then fresh, product, install folder, related file and the desktop shortcut
 * path, one per line; the reader matches them by line number.
 */
#include "setup/wizard/restart_state.h"

#include <array>
#include <cstdlib>

#include "platform/text/format.h"
#include "platform/ui/window_api.h"
#include "platform/win/crt_files.h"
#include "platform/win/files.h"
#include "platform/win/folders.h"
#include "platform/win/processes.h"
#include "platform/win/registry.h"
#include "platform/win/security.h"
#include "setup/engine/install_state.h"
#include "setup/wizard/globals.h"

namespace Setup {
namespace {

constexpr char16_t kRunOnceKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
// The value name SetRunOnceEntry writes and ReadRunOnceEntry checks.
constexpr char16_t kRunOnceValue[] = u"installsetup";

// Ends the process after a reboot was requested; when no function is set, std::exit does it.
ProcessEnd g_processEnd = nullptr;

std::u16string RestartFile() { return g_programFolder + u"\\restart.def"; }

// Strips the spaces, tabs and line ends fgetws leaves, for example "  C:\\A\r\n" becomes "C:\\A".
std::u16string Trimmed(std::u16string_view text) {
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    std::size_t b = 0, e = text.size();
    while (b < e && blank(text[b]))
        ++b;
    while (e > b && blank(text[e - 1]))
        --e;
    return std::u16string(text.substr(b, e - b));
}

void Box(const char* text) { MessageBoxA(nullptr, text, "", MB_OK); }

}  // namespace

void SetProcessEnd(ProcessEnd end) { g_processEnd = end; }

bool RestartPending() { return GetFileAttributesW(RestartFile().c_str()) != INVALID_FILE_ATTRIBUTES; }

// Returns 0 when the user declines the reboot. When accepted, the reboot is requested and the
// process-end function is called; 1 comes back only if that function returns.
int WriteRestartState(const CADVer& description) {
    if (platform::win::FILE* file = platform::win::_wfopen(RestartFile().c_str(), u"w")) {
        platform::win::fwprintf(file, u"重启");
        platform::win::fwprintf(file, u"\n%d", description.fresh);
        for (const std::u16string* text : {&description.product, &description.installFolder, &description.relatedFile,
                                           static_cast<const std::u16string*>(&g_desktopShortcutPath)}) {
            platform::win::fwprintf(file, u"\n%s", *text);
        }
        platform::win::fclose(file);
    }
    g_deleteWorkFolder = 0;
    SetRunOnceEntry();
    if (MessageBoxA(nullptr, "需要重启机器以完成安装。单击确定自动重启，单击取消稍后手动重启\n", "", MB_OKCANCEL) ==
        IDCANCEL) {
        return 0;
    }
    RebootSystem();
    (g_processEnd ? g_processEnd : &std::exit)(0);
    return 1;
}

void ReadRestartState(CADVer& description) {
    platform::win::FILE* file = platform::win::_wfopen(RestartFile().c_str(), u"r");
    if (file == nullptr) {
        return;
    }
    // A line of 255 characters or more is read in pieces, and each piece counts as its own line.
    std::array<char16_t, 256> line{};
    for (int n = 1; platform::win::fgetws(line.data(), static_cast<int>(line.size()), file) != nullptr; ++n) {
        std::u16string text = Trimmed(line.data());
        switch (n) {
            case 2: {
                // The characters are narrowed one by one for strtol, which yields 0 when no digits
                // lead.
                std::string digits(text.begin(), text.end());
                description.fresh = static_cast<int>(std::strtol(digits.c_str(), nullptr, 10));
                break;
            }
            case 3:
                description.product = text;
                break;
            case 4:
                description.installFolder = text;
                break;
            case 5:
                description.relatedFile = text;
                break;
            case 6:
                g_desktopShortcutPath = text;
                break;
            default:
                break;
        }
    }
    platform::win::fclose(file);
}

void DeleteRestartState() { DeleteFileW(RestartFile().c_str()); }

// Opens the machine's RunOnce key, or creates it, and stores this program's path. When
// GetModuleFileNameW fills the whole 260-character buffer, n is set to 0 and an empty string is
// stored. The byte size counts the closing zero.
void SetRunOnceEntry() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunOnceKey, 0, KEY_WRITE, &key) != ERROR_SUCCESS &&
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, kRunOnceKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
            ERROR_SUCCESS) {
        return;
    }
    std::array<char16_t, 260> path{};
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n >= path.size())
        n = 0;
    RegSetValueExW(key, kRunOnceValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.data()),
                   (n + 1) * sizeof(char16_t));
    RegCloseKey(key);
}

// True only when the value exists and holds more than 2 characters.
bool ReadRunOnceEntry() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunOnceKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    // size allows 260 bytes, which is 130 characters, so the 131st element stays zero and ends the
    // string.
    std::array<char16_t, 131> text{};
    DWORD size = 260;
    DWORD type = 0;
    LONG result = RegQueryValueExW(key, kRunOnceValue, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) {
        return false;
    }
    return std::u16string(text.data()).size() > 2;
}

// The shutdown privilege is enabled in the process token before ExitWindowsEx asks for a reboot;
// each failure shows a message box and stops.
void RebootSystem() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
        Box("OpenProcessToken Error.");
        return;
    }
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid);
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    // AdjustTokenPrivileges can succeed without granting the privilege and report that only
    // through the last error, so the error is cleared before the call and checked after it.
    SetLastError(0);
    AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    if (GetLastError() != 0) {
        Box("AdjustTokenPrivileges Error.");
        return;
    }
    if (!ExitWindowsEx(EWX_REBOOT, 0)) {
        Box("ExitWindowsEx Error.");
    }
}

}  // namespace Setup

// The setup wizard's settings page: what to install or which installed copy to update or
// uninstall, and where.
#include "setup/wizard/setup_sheet.h"

#include <array>
#include "platform/text/format.h"
#include "platform/text/gbk.h"
#include "platform/ui/afx_app.h"
#include "platform/ui/folder_browser.h"
#include "platform/ui/window_api.h"
#include "platform/win/processes.h"
#include "platform/win/registry.h"
#include "platform/win/threads.h"
#include "setup/engine/disk_space.h"
#include "setup/engine/installed_products.h"
#include "setup/wizard/busy_window.h"
#include "setup/wizard/globals.h"
#include "sheet_support.h"
#include "shell_launch.h"

namespace Setup {

// Every radio button BuildChoices makes, for targets and installed copies alike, falls in this id
// range and goes to OnChoice.
BEGIN_MESSAGE_MAP(CSetingPage, CPropertyPage)
ON_COMMAND_RANGE(kFirstTargetChoice, kLastChoice, OnChoice)
ON_BN_CLICKED(IDC_BROWSE, OnBrowse)
ON_EN_CHANGE(IDC_INSTALL_PATH, OnPathChanged)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CSetUpSheet* CSetingPage::Sheet() const { return static_cast<CSetUpSheet*>(GetSheet()); }

BOOL CSetingPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    // ReadHosts runs only once, so this call reuses what the sheet's constructor found.
    Sheet()->ReadHosts();
    installPath = u"C:\\Program Files\\Dero90";
    BuildChoices();
    ::SetWindowTextW(GetParent()->m_hWnd, g_wizardTitle.c_str());
    return TRUE;
}

// Ids from kFirstCopyChoice upward index the installed copies and lower ids index the targets. For
// example, kFirstCopyChoice + 2 with two copies gives nullptr.
const CADVer* CSetingPage::DescriptionOf(int id) const {
    CSetUpSheet* sheet = Sheet();
    if (id >= kFirstCopyChoice) {
        auto i = static_cast<std::size_t>(id - kFirstCopyChoice);
        return i < sheet->installedCopies.size() ? &sheet->installedCopies[i] : nullptr;
    }
    auto i = static_cast<std::size_t>(id - kFirstTargetChoice);
    return i < sheet->targets.size() ? &sheet->targets[i] : nullptr;
}

// Rebuilds one radio button per target, then one per installed copy, stacked below the anchor
// control at its height, and chooses which one starts checked.
void CSetingPage::BuildChoices() {
    for (HWND b : buttons_)
        ::DestroyWindow(b);
    buttons_.clear();
    RECT place{};
    HWND anchor = ::GetDlgItem(m_hWnd, IDC_CHOICE_ANCHOR);
    ::GetWindowRect(anchor, &place);
    POINT origin{place.left, place.top};
    ::ScreenToClient(m_hWnd, &origin);
    int height = place.bottom - place.top;
    HFONT font = reinterpret_cast<HFONT>(::SendMessageA(GetParent()->m_hWnd, WM_GETFONT, 0, 0));
    // Each button sits one anchor height below the one before: with a height of 20, the third
    // button is 40 below the anchor.
    auto add = [&](int id, const std::u16string& text) {
        HWND b =
            ::CreateWindowExW(0, u"BUTTON", text.c_str(), WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, origin.x,
                              origin.y + height * static_cast<int>(buttons_.size()), place.right - place.left, height,
                              m_hWnd, reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
        ::SendMessageA(b, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        buttons_.push_back(b);
    };
    CSetUpSheet* sheet = Sheet();
    for (std::size_t i = 0; i < sheet->targets.size(); ++i)
        add(kFirstTargetChoice + static_cast<int>(i), u"安装 " + sheet->targets[i].product);
    for (std::size_t i = 0; i < sheet->installedCopies.size(); ++i)
        add(kFirstCopyChoice + static_cast<int>(i), u"更新或卸载 " + sheet->installedCopies[i].product);
    bool checked = false;
    // The first target is checked by default.
    if (!sheet->targets.empty()) {
        ::CheckDlgButton(m_hWnd, kFirstTargetChoice, BST_CHECKED);
        checked = true;
        OnChoice(kFirstTargetChoice);
    }
    int defaultCopy = -1;
    // A copy whose product and profile match its uninstall entry, compared in uppercase GBK, takes
    // the check from everything checked before it. Another copy is checked only while nothing is;
    // defaultCopy remembers it so that a later match can uncheck it.
    for (std::size_t i = 0; i < sheet->installedCopies.size(); ++i) {
        const CADVer& copy = sheet->installedCopies[i];
        int id = kFirstCopyChoice + static_cast<int>(i);
        CADVer entry;
        entry.product = copy.product;
        if (ReadUninstallEntry(entry) &&
            platform::text::GbkToUpper(Gbk(copy.product)) == platform::text::GbkToUpper(Gbk(entry.product)) &&
            platform::text::GbkToUpper(Gbk(copy.profileName)) == platform::text::GbkToUpper(Gbk(entry.profileName))) {
            if (defaultCopy >= 0)
                ::CheckDlgButton(m_hWnd, defaultCopy, BST_UNCHECKED);
            if (checked)
                ::CheckDlgButton(m_hWnd, kFirstTargetChoice, BST_UNCHECKED);
            ::CheckDlgButton(m_hWnd, id, BST_CHECKED);
            checked = true;
            OnChoice(static_cast<UINT>(id));
        } else if (!checked) {
            ::CheckDlgButton(m_hWnd, id, BST_CHECKED);
            defaultCopy = id;
            checked = true;
            OnChoice(static_cast<UINT>(id));
        }
    }
    // With no button checked there is nothing to install, update or uninstall, and the anchor
    // shows the message instead.
    if (!checked) {
        ::SetWindowTextA(anchor, "安装环境不满足要求!");
        ::ShowWindow(anchor, SW_SHOW);
    } else {
        ::ShowWindow(anchor, SW_HIDE);
    }
}

// The path controls are enabled only for install choices. The choice is copied from the first
// checked button, and the path is reset to the Program Files folder plus the product name, so a
// path typed or browsed before is replaced.
void CSetingPage::OnChoice(UINT id) {
    BOOL install = id < static_cast<UINT>(kFirstCopyChoice);
    for (int control : {IDC_PATH_PROMPT, IDC_INSTALL_PATH, IDC_BROWSE})
        ::EnableWindow(::GetDlgItem(m_hWnd, control), install);
    for (HWND b : buttons_) {
        if (::SendMessageA(b, BM_GETCHECK, 0, 0) == BST_CHECKED) {
            if (const CADVer* d = DescriptionOf(::GetDlgCtrlID(b)))
                choice = *d;
            break;
        }
    }
    installPath = detail::ProgramFilesFolder() + u"\\" + choice.product;
    ::SetDlgItemTextW(m_hWnd, IDC_INSTALL_PATH, installPath.c_str());
    Sheet()->installPath = installPath;
    RenewFreeSpace();
}

// The chosen folder is written into the edit box; the item list from the dialog is freed with
// CoTaskMemFree.
void CSetingPage::OnBrowse() {
    std::array<char16_t, 260> name{};
    BROWSEINFOW info{};
    info.hwndOwner = m_hWnd;
    info.pszDisplayName = name.data();
    info.lpszTitle = u"选择安装路径";
    info.ulFlags = 5;
    if (LPITEMIDLIST item = SHBrowseForFolderW(&info)) {
        std::array<char16_t, 260> path{};
        if (SHGetPathFromIDListW(item, path.data())) {
            installPath = path.data();
            ::SetDlgItemTextW(m_hWnd, IDC_INSTALL_PATH, installPath.c_str());
        }
        CoTaskMemFree(item);
    }
    RenewFreeSpace();
}

void CSetingPage::OnPathChanged() {
    std::array<char16_t, 260> path{};
    ::GetDlgItemTextW(m_hWnd, IDC_INSTALL_PATH, path.data(), static_cast<int>(path.size()));
    installPath = path.data();
    RenewFreeSpace();
}

// Free space is read in megabytes and clamped to the int range. The needed size is parsed from
// choice.picture, and the line is shown only for a new install; otherwise an empty line clears it.
// Above 1000 MB the GB line shows without comparing, for example 5300 gives [5GB]. For 800 free
// and 900 needed, the shortage line is used.
void CSetingPage::RenewFreeSpace() {
    std::uint64_t available = 0, total = 0, free = 0;
    GetDiskFreeMegabytes(installPath, &available, &total, &free);
    freeMegabytes = static_cast<int>(std::min<std::uint64_t>(available, 0x7FFFFFFF));
    std::u16string line;
    if (choice.installed == 0) {
        std::string size = Gbk(choice.picture);
        long needed = std::strtol(size.c_str(), nullptr, 10);
        if (freeMegabytes >= 1001)
            line = Wide(platform::text::Format("空余磁盘空间 [%dGB],安装需要 [%sMB]", freeMegabytes / 1000, size));
        else if (needed < freeMegabytes)
            line = Wide(platform::text::Format("空余磁盘空间 [%dMB],安装需要 [%sMB]", freeMegabytes, size));
        else
            line =
                Wide(platform::text::Format("空余磁盘空间 [%dMB],安装需要 [%sMB],磁盘空间不足", freeMegabytes, size));
    }
    ::SetDlgItemTextW(m_hWnd, IDC_FREE_SPACE, line.c_str());
}

BOOL CSetingPage::OnSetActive() {
    BOOL shown = CPropertyPage::OnSetActive();
    SetButtons(this, PSWIZB_BACK | PSWIZB_NEXT);
    ::ShowWindow(SheetItem(this, kBack), SW_SHOW);
    ::SetWindowTextW(GetParent()->m_hWnd, g_wizardTitle.c_str());
    ::SetTimer(m_hWnd, kPageTimer, 50, nullptr);
    RenewFreeSpace();
    return shown;
}

// Keeps installPath in step with the edit box and enables Next only when there is at least one
// target or installed copy; the sheet disables Next when it is shown.
void CSetingPage::OnTimer(UINT_PTR) {
    std::array<char16_t, 260> path{};
    ::GetDlgItemTextW(m_hWnd, IDC_INSTALL_PATH, path.data(), static_cast<int>(path.size()));
    installPath = path.data();
    bool any = !Sheet()->targets.empty() || !Sheet()->installedCopies.empty();
    ::EnableWindow(SheetItem(this, kNext), any ? TRUE : FALSE);
}

// Stops the timer and copies the checked choice with the typed path as its install folder. The
// page stays open when RunningHostCheck returns false.
BOOL CSetingPage::OnKillActive() {
    ::KillTimer(m_hWnd, kPageTimer);
    std::array<char16_t, 260> path{};
    ::GetDlgItemTextW(m_hWnd, IDC_INSTALL_PATH, path.data(), static_cast<int>(path.size()));
    installPath = path.data();
    Sheet()->installPath = installPath;
    for (HWND b : buttons_) {
        if (::SendMessageA(b, BM_GETCHECK, 0, 0) == BST_CHECKED) {
            if (const CADVer* d = DescriptionOf(::GetDlgCtrlID(b))) {
                choice = *d;
                choice.installFolder = installPath;
            }
        }
    }
    if (!RunningHostCheck())
        return FALSE;
    return CPropertyPage::OnKillActive();
}

namespace {

std::string Upper(std::u16string_view text) { return platform::text::GbkToUpper(Gbk(text)); }

// The running process whose modules include the host's program in the host's folder, or 0.
DWORD FindRunningHost(const std::string& exe, const std::u16string& hostFolder) {
    // Takes a process snapshot and, for each process, a module snapshot. A match needs a module
    // path that contains the program name in uppercase and lies in the host folder. Processes
    // whose modules cannot be listed are skipped.
    HANDLE processes = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (processes == INVALID_HANDLE_VALUE || processes == nullptr)
        return 0;
    DWORD found = 0;
    PROCESSENTRY32W process{};
    process.dwSize = sizeof process;
    for (BOOL more = Process32FirstW(processes, &process); more && !found; more = Process32NextW(processes, &process)) {
        HANDLE modules = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, process.th32ProcessID);
        if (modules == INVALID_HANDLE_VALUE || modules == nullptr)
            continue;
        MODULEENTRY32W module{};
        module.dwSize = sizeof module;
        for (BOOL m = Module32FirstW(modules, &module); m; m = Module32NextW(modules, &module)) {
            std::u16string path = module.szExePath;
            auto slash = path.rfind(u'\\');
            std::u16string folder = slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
            if (Upper(path).find(exe) != std::string::npos && Upper(folder) == Upper(hostFolder)) {
                found = process.th32ProcessID;
                break;
            }
        }
        CloseHandle(modules);
    }
    CloseHandle(processes);
    return found;
}

}  // namespace

// Returns true unless the host is running with the chosen profile as its current one. In that case
// the user is asked: Try Again checks again and Cancel keeps the page. Continue terminates the
// host, waits 5 seconds behind a busy window and checks again.
bool CSetingPage::RunningHostCheck() {
    CWaitCursor wait;
    // The program name is ZWCAD.EXE when the host version names ZWCAD, and ACAD.EXE otherwise.
    const std::string exe = Upper(choice.cadVersion).find("ZWCAD") != std::string::npos ? "ZWCAD.EXE" : "ACAD.EXE";
    for (;;) {
        DWORD host = FindRunningHost(exe, choice.cadFolder);
        if (host == 0)
            return true;
        HKEY key = nullptr;
        std::u16string profiles = choice.cadRegistryKey + u"\\Profiles";
        if (RegOpenKeyExW(HKEY_CURRENT_USER, profiles.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return true;
        // size allows 512 bytes, which is 256 characters, so the 257th element stays zero and ends
        // the string.
        std::array<char16_t, 257> current{};
        DWORD size = 512;
        LONG read = RegQueryValueExW(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(current.data()), &size);
        RegCloseKey(key);
        // A failed read, or a current profile other than the chosen one, lets the page go on.
        if (read != ERROR_SUCCESS || Upper(current.data()) != Upper(choice.profileName))
            return true;
        std::string question = platform::text::Format(
            "安装程序检测到 [%s\\%s] 正在使用配置 [%s]，建议先保存并关闭再重试 [%s].\n也可以选择继续安装 [%s]!",
            Gbk(choice.cadFolder), exe, Gbk(choice.profileName), exe, exe);
        int answer = ::MessageBoxA(m_hWnd, question.c_str(), "", MB_CANCELTRYCONTINUE | MB_ICONWARNING | MB_DEFBUTTON2);
        if (answer == IDTRYAGAIN)
            continue;
        if (answer != IDCONTINUE)
            return false;
        if (HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, host)) {
            TerminateProcess(process, 0);
            CloseHandle(process);
        }
        BusyWindow busy(false, true);
        std::u16string text = Wide(platform::text::Format("\n正在停止 [%s]. 请等待...", exe));
        busy.ShowBusyWindow(u"等待中", text.c_str());
        // Gives the terminated host time to exit before the loop checks again.
        Sleep(5000);
        busy.CloseBusyWindow();
    }
}

void CSetingPage::OnDestroy() {
    // The radio buttons are created by hand, so they are destroyed here along with the page.
    for (HWND b : buttons_)
        ::DestroyWindow(b);
    buttons_.clear();
    CPropertyPage::OnDestroy();
}

}  // namespace Setup

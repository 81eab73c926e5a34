/*
 * Runs the setup program's start-up and its wizard loop. InitInstance refuses a limited token and
 * offers a pending restart. On each pass it then resets the globals, checks disk space, renews the
 * work folder under the temporary path, unpacks the payload appended to the program, and gives the
 * unpacked files their roles. It then loads the setup XML and shows the setup or patch wizard,
 * optionally over a backdrop window made once for the process; a wizard that sets g_restartWizard
 * to 1 starts another pass. When the setup wizard sets selfDelete, ExitInstance writes and starts
 * a batch that deletes the program file and emptied folders once this process has ended.
 */
#include "setup/program/setup_app.h"

#include <memory>

#include "platform/text/encoding.h"
#include "platform/text/format.h"
#include "platform/ui/resources.h"
#include "platform/ui/window_api.h"
#include "platform/win/code_pages.h"
#include "platform/win/com.h"
#include "platform/win/crt_files.h"
#include "platform/win/files.h"
#include "platform/win/folders.h"
#include "platform/win/processes.h"
#include "platform/win/security.h"
#include "platform/win/system_info.h"
#include "platform/win/threads.h"
#include "program_shell.h"
#include "setup/engine/disk_space.h"
#include "setup/engine/file_backup.h"
#include "setup/engine/install_state.h"
#include "setup/engine/setup_xml.h"
#include "setup/engine/work_folder.h"
#include "setup/program/patch_sheet.h"
#include "setup/program/payload_directory.h"
#include "setup/wizard/backdrop.h"
#include "setup/wizard/busy_window.h"
#include "setup/wizard/globals.h"
#include "setup/wizard/restart_state.h"
#include "setup/wizard/setup_sheet.h"

namespace Setup {
namespace {

namespace crt = platform::win;

// Programs larger than this many megabytes get a busy window while they unpack.
constexpr std::uint64_t kBusyWindowMegabytes = 10;

// Asks for the needed size first, so this form has no length limit; a count of 1 or less means
// empty text or a failed conversion, and pop_back drops the terminator included in the count.
std::string Ansi(const std::u16string& text) {
    const int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1)
        return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, out.data(), n, nullptr, nullptr);
    out.pop_back();
    return out;
}

// Returns the text before the last backslash, so "C:\\a\\b.exe" gives "C:\\a"; a path without a
// backslash gives empty.
std::u16string FolderOf(const std::u16string& path) {
    const auto slash = path.rfind(u'\\');
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

// GetTempPathW returns the needed size when the buffer is too small, so a result of 260 or more
// yields an empty path.
std::u16string TempPath() {
    char16_t buffer[260] = {};
    const DWORD n = GetTempPathW(260, buffer);
    return std::u16string(buffer, n < 260 ? n : 0);
}

// The program file's size in whole megabytes, plus one; false when it cannot be found.
bool ProgramMegabytes(std::uint64_t* megabytes) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(g_programPath.c_str(), GetFileExInfoStandard, &data))
        return false;
    const std::uint64_t bytes = static_cast<std::uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    *megabytes = bytes / 1048576 + 1;
    return true;
}

bool IsPicture(const std::u16string& path) {
    return path.find(kWatermarkPictureName) != std::u16string::npos ||
           path.find(kHeaderPictureName) != std::u16string::npos;
}

// The backdrop lives as long as the process: it is made once and ended after the last wizard.
CDialogBackGround& Backdrop() {
    static CDialogBackGround backdrop;
    return backdrop;
}

}  // namespace

CDero安装向导App::CDero安装向导App() : CWinApp("setup") {}

// Returns false when the token cannot be opened or queried, and then leaves elevationType
// unchanged; the token handle is closed in both cases.
bool QueryTokenElevation(DWORD* elevationType) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    DWORD type = 0;
    DWORD length = 0;
    const bool read = GetTokenInformation(token, TokenElevationType, &type, sizeof type, &length) != FALSE;
    CloseHandle(token);
    if (read)
        *elevationType = type;
    return read;
}

// When the temporary path is unavailable, the result is the relative name alone.
std::u16string WorkFolderPath() {
    std::u16string folder = TempPath();
    if (!folder.empty() && folder.back() != u'\\')
        folder += u'\\';
    return folder + u"derosetup";
}

// Returns FALSE on every path; the wizards run modally inside this call.
BOOL CDero安装向导App::InitInstance() {
    CWaitCursor wait;
    OleInitialize(nullptr);
    platform::ui::SetApplicationResources(SetupResources());
    // Cleared before anything can end the program, so ExitInstance writes no batch unless the
    // setup wizard asks for one.
    selfDelete = 0;

    // A token without a value to act on (no account control, or a failing query) is let through.
    DWORD elevation = 0;
    // A limited token is the filtered token of an account running without elevation.
    if (QueryTokenElevation(&elevation) && elevation == TokenElevationTypeLimited) {
        ::MessageBoxA(nullptr, "权限不足，请调整用户权限，然后重启后再尝试", "", MB_OK);
        return FALSE;
    }
    // Either answer ends the program; OK restarts the system first.
    if (ReadRunOnceEntry()) {
        if (::MessageBoxA(nullptr, "需要重启，单击确认立即重启，取消稍后重启", "",
                          MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) == IDOK)
            RebootSystem();
        return FALSE;
    }
    const std::u16string workFolder = WorkFolderPath();

    // Declared outside the loop so a restarted wizard reuses the backdrop from an earlier pass; a
    // failed Create is tried again on the next pass.
    bool backdropMade = false;
    for (;;) {
        // Each pass starts from fresh globals, since the previous wizard may have changed them.
        InitSetupGlobals();
        BusyWindow busy;
        std::uint64_t megabytes = 0;
        bool busyShown = false;
        if (ProgramMegabytes(&megabytes)) {
            std::uint64_t available = 0, total = 0, free = 0;
            GetDiskFreeMegabytes(workFolder, &available, &total, &free);
            // Free space must be at least twice the rounded-up program size, so a result of 15
            // needs 30 available. When the size cannot be read, neither this check nor the busy
            // window applies.
            if (2 * megabytes > available) {
                ::MessageBoxA(nullptr, "请先确保系统目录具有足够空间并可写以继续", "", MB_OK);
                return FALSE;
            }
            if (megabytes > kBusyWindowMegabytes) {
                busy.ShowBusyWindow(g_wizardTitle.c_str(), u"安装程序正在解压数据");
                busyShown = true;
            }
        }
        // What someone else left in the shared temporary folder is neither unpacked into nor run.
        if (!RenewWorkFolder(workFolder, StartUpTopFiles(g_programPath, workFolder))) {
            if (busyShown)
                busy.CloseBusyWindow();
            const std::u16string text = platform::text::Format(u"无法清理临时目录 %s，安装程序不能继续", workFolder);
            ::MessageBoxW(nullptr, text.c_str(), u"", MB_OK | MB_ICONERROR);
            return FALSE;
        }
        PayloadPaths paths;
        int count = 0;
        // The result is ignored: a program without a valid directory leaves count 0 and paths
        // unset, and the wizard runs with no unpacked files.
        ExtractAppendedPayload(g_programPath, workFolder, &paths, &count);
        if (busyShown)
            busy.CloseBusyWindow();

        // The files other than the two wizard pictures, in slot order.
        std::vector<std::u16string> files;
        for (const std::u16string& path : paths)
            if (!path.empty() && !IsPicture(path))
                files.push_back(path);
        // count and files both leave out the two pictures, so files holds count entries and the
        // indexes below stay in range.
        if (count > 2) {
            // The payload is a whole installer of its own.
            detail::OpenProgram(workFolder + u"\\setup.exe");
            return FALSE;
        }
        // With two files, the first in slot order is the picture and the second the agreement;
        // with one file, that file is the agreement. The watermark and header paths are set
        // whether or not those pictures were unpacked.
        if (count == 2 || count == 1) {
            if (count == 2)
                g_picturePath = files[0];
            g_agreementPath = files[count == 2 ? 1 : 0];
            g_watermarkPath = workFolder + u"\\" + kWatermarkPictureName;
            g_headerPath = workFolder + u"\\" + kHeaderPictureName;
        }

        LoadSetupXml();
        // Any other mode ends the loop without showing a wizard.
        if (g_wizardMode != WizardMode::Setup && g_wizardMode != WizardMode::Patch)
            break;

        CWnd* parent = nullptr;
        if (g_useBackground == 1) {
            CDialogBackGround& backdrop = Backdrop();
            if (!backdropMade)
                backdropMade = backdrop.Create(IDD_BACKDROP) != FALSE;
            if (backdropMade) {
                g_backdropWindow = backdrop.m_hWnd;
                ::ShowWindow(backdrop.m_hWnd, SW_SHOWNORMAL);
                ::SetForegroundWindow(backdrop.m_hWnd);
                // The backdrop becomes the main window and the wizard's parent, so the sheet shows
                // over it.
                m_pMainWnd = &backdrop;
                parent = &backdrop;
            }
        }
        // Cleared before each wizard; only a wizard that sets it to 1 starts another pass.
        g_restartWizard = 0;
        if (g_wizardMode == WizardMode::Setup) {
            auto sheet = std::make_unique<CSetUpSheet>(u"欢迎使用Dero安装向导!", parent);
            // Without a backdrop, the sheet is the main window while it runs.
            if (!parent)
                m_pMainWnd = sheet.get();
            sheet->SetWizardMode();
            sheet->DoModal();
            // Only the setup wizard can ask for the program to delete itself.
            selfDelete = sheet->selfDelete;
        } else {
            auto sheet = std::make_unique<CPatchSheet>(u"欢迎使用补丁程序!", parent);
            if (!parent)
                m_pMainWnd = sheet.get();
            sheet->SetWizardMode();
            sheet->DoModal();
        }
        // The sheet is destroyed by now, so the main window goes back to the backdrop, or to none.
        m_pMainWnd = parent;
        if (g_restartWizard != 1)
            break;
    }
    if (g_deleteWorkFolder)
        DeletePathRecursive(workFolder);
    g_backdropWindow = nullptr;
    // The backdrop is ended only if it was made, once, after the last wizard.
    if (backdropMade)
        Backdrop().EndDialog(1);
    m_pMainWnd = nullptr;
    return FALSE;
}

int CDero安装向导App::ExitInstance() {
    if (selfDelete)
        WriteSelfDeleteBatch();
    return CWinApp::ExitInstance();
}

// Returns 0 when it has started the deletion, and also when COMSPEC or the program's short path is
// unavailable, in which case nothing is done; a failed process start returns GetLastError.
DWORD WriteSelfDeleteBatch() {
    char16_t comspec[260] = {};
    DWORD n = GetEnvironmentVariableW(u"COMSPEC", comspec, 260);
    if (n == 0 || n >= 260)
        return 0;
    char16_t shortPath[260] = {};
    // The short form is the one written into the batch lines, where paths stand unquoted.
    n = GetShortPathNameW(g_programPath.c_str(), shortPath, 260);
    if (n == 0 || n >= 260)
        return 0;
    const std::u16string program = shortPath;

    std::u16string batch = TempPath();
    if (!batch.empty() && batch.back() != u'\\')
        batch += u'\\';
    batch += u"derodel.bat";
    std::u16string command;
    // The batch loops until the program file is gone, then removes the product's subfolders, the
    // program's folder and that folder's parent, and finally itself; rd /Q without /S removes only
    // empty folders. If the batch cannot be written, the shell gets a single del of the program
    // instead.
    if (crt::FILE* file = crt::fopen(Ansi(batch).c_str(), "w")) {
        std::string text = ":repeat";
        // Appends one line: the command followed by the path in ANSI form.
        auto line = [&](const char* verb, const std::u16string& path) {
            text += "\n" + std::string(verb) + Ansi(path);
        };
        line("del /Q ", program);
        text += "\nif exist " + Ansi(program) + " goto Repeat";
        // Without a product folder the lines would name folders of the current drive's root.
        if (!g_productFolder.empty()) {
            for (const char16_t* below : {u"\\blocks", u"\\bin", u"\\demo"})
                line("rd /Q ", g_productFolder + below);
        }
        const std::u16string folder = FolderOf(program);
        line("rd /Q ", folder);
        line("rd /Q ", FolderOf(folder));
        line("del /Q ", batch);
        crt::fwrite(text.data(), 1, text.size(), file);
        crt::fclose(file);
        command = batch;
    } else {
        command = u"del " + program;
    }

    detail::StartedProcess process;
    // The shell starts suspended so its priority can be lowered before it runs.
    if (!detail::StartSuspended(std::u16string(comspec) + u" /c " + command, &process))
        return GetLastError();
    // This process ends first, so that the batch finds the program file unlocked.
    SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS);
    // Normal attributes let del remove a program file that was read-only.
    SetFileAttributesW(g_programPath.c_str(), FILE_ATTRIBUTE_NORMAL);
    SetPriorityClass(process.process, BELOW_NORMAL_PRIORITY_CLASS);
    ResumeThread(process.thread);
    CloseHandle(process.thread);
    // Closing the handles does not stop the shell, which goes on running after this process ends.
    CloseHandle(process.process);
    return 0;
}

}  // namespace Setup

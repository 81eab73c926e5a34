// The setup wizard's sheet: its pages' dialogs, the order of the pages, cancel and help.
#include "setup/wizard/setup_sheet.h"

#include "platform/ui/dialog_manager.h"
#include "platform/ui/icons.h"
#include "platform/ui/resources.h"
#include "platform/ui/window_api.h"
#include "setup/engine/file_backup.h"
#include "setup/engine/host_detection.h"
#include "setup/wizard/backdrop.h"
#include "setup/wizard/globals.h"
#include "setup/wizard/restart_state.h"
#include "sheet_support.h"
#include "shell_launch.h"

namespace Setup {

namespace {

// Builds the four page dialogs in memory and adds them to the setup resources once, through a
// static initializer. Progress controls 2, 3 and 5 are the quick launch box, the run-now box and
// the details list; they start hidden until Finished and OnDetails show them. Reordering the list
// changes which controls those indexes hide.
void AddResources() {
    static const bool added = [] {
        using platform::ui::Control;
        using platform::ui::ControlKind;
        HINSTANCE m = SetupResources();
        platform::ui::DialogTemplate welcome =
            page::PageDialog(IDD_WELCOME, 193, {Control(IDC_WELCOME_TEXT, ControlKind::Static, "", 115, 20, 190, 40)});
        platform::ui::AddDialog(m, welcome);

        platform::ui::DialogTemplate agreement = page::PageDialog(
            IDD_AGREEMENT, 143,
            {Control(IDC_AGREEMENT_HEADING, ControlKind::Static, "安装之前请先阅读下面的安装协议", 7, 2, 300, 10),
             Control(IDC_AGREEMENT_TEXT, ControlKind::Edit, "", 7, 14, 303, 100, ES_MULTILINE | ES_READONLY),
             Control(IDC_AGREE, ControlKind::RadioButton, "同意", 7, 120, 60, 10),
             Control(IDC_DISAGREE, ControlKind::RadioButton, "不同意", 80, 120, 60, 10)});
        platform::ui::AddDialog(m, agreement);

        platform::ui::DialogTemplate settings =
            page::PageDialog(IDD_SETTINGS, 143,
                             {Control(IDC_CHOICE_ANCHOR, ControlKind::Static, "", 7, 7, 300, 12),
                              Control(IDC_PATH_PROMPT, ControlKind::Static, "请选择安装路径...", 7, 100, 200, 10),
                              Control(IDC_INSTALL_PATH, ControlKind::Edit, "", 7, 112, 240, 14),
                              Control(IDC_BROWSE, ControlKind::PushButton, "浏览...", 255, 112, 55, 14),
                              Control(IDC_FREE_SPACE, ControlKind::Static, "", 7, 130, 300, 10)});
        platform::ui::AddDialog(m, settings);

        platform::ui::DialogTemplate progress =
            page::PageDialog(IDD_PROGRESS, 143,
                             {Control(page::kStatusLine, ControlKind::Static, "请单击开始按钮进行安装", 7, 7, 300, 10),
                              Control(page::kProgressBar, ControlKind::Progress, "", 7, 20, 303, 12),
                              Control(IDC_QUICK_LAUNCH, ControlKind::CheckBox, "增加到快速启动栏", 7, 40, 150, 10),
                              Control(IDC_RUN_NOW, ControlKind::CheckBox, "立即运行", 7, 54, 150, 10),
                              Control(IDC_DETAILS_BUTTON, ControlKind::PushButton, "显示详细信息", 240, 38, 70, 14),
                              Control(IDC_DETAILS_LIST, ControlKind::ListBox, "", 7, 70, 303, 70)});
        progress.controls[2].hidden = true;
        progress.controls[3].hidden = true;
        progress.controls[5].hidden = true;
        platform::ui::AddDialog(m, progress);
        return true;
    }();
    (void)added;
}

}  // namespace

BEGIN_MESSAGE_MAP(CSetUpSheet, CPropertySheet)
ON_WM_CLOSE()
ON_WM_SYSCOMMAND()
ON_WM_SHOWWINDOW()
ON_COMMAND(IDCANCEL, OnCancelCommand)
ON_COMMAND(IDHELP, OnHelpCommand)
ON_COMMAND(IDC_RERUN_BUTTON, OnRerun)
END_MESSAGE_MAP()

CSetUpSheet::CSetUpSheet(LPCWSTR caption, CWnd* parent) : CPropertySheet(caption, parent) {
    // The dialogs must exist before any page is added.
    AddResources();
    // Detection runs first so the settings page has its targets and copies.
    ReadHosts();
    hasPackage = FileExists(g_programFolder + u"\\data.cab");
    // A pending restart gives a sheet with only the progress page, which then comes up resumed.
    restartPending = RestartPending();
    if (!restartPending) {
        // Header pictures are used only without a data.cab and when a header or watermark file
        // exists.
        if (!hasPackage && (FileExists(g_headerPath) || FileExists(g_watermarkPath)))
            g_useHeader = 1;
        // g_restartWizard, set by OnRerun, skips the welcome and agreement pages on a second
        // sheet.
        if (!g_restartWizard) {
            if (g_useHeader == 1)
                AddPage(&welcome);
            if (hasPackage)
                AddPage(&agreement);
        }
        AddPage(&settings);
    }
    AddPage(&progress);
    if (g_useHeader == 1) {
        welcome.m_psp.dwFlags |= PSP_HIDEHEADER;
        page::SetPageHeader(agreement, "安装协议", "阅读安装协议");
        page::SetPageHeader(settings, "安装配置", "设置安装版本和路径");
        page::SetPageHeader(progress, "安装软件", "点击开始以安装");
        page::UseWizardPictures(*this);
    }
    m_psh.dwFlags |= PSH_HASHELP;
    m_psh.hIcon = ::LoadIconA(SetupResources(), MAKEINTRESOURCEA(IDI_SETUP));
    SetWizardMode();
}

// Runs once per sheet. The constructor and the settings page both call it.
void CSetUpSheet::ReadHosts() {
    if (detected)
        return;
    detected = 1;
    // The copies come from the install records first: the detection matches the hosts against them.
    ReadInstallRecords(installedCopies);
    DetectHostVersions(targets, installedCopies);
}

BOOL CSetUpSheet::OnInitDialog() {
    // The buttons take their texts before the first page is made: a resumed progress page
    // gives Cancel its own.
    ::SetDlgItemTextA(m_hWnd, ID_WIZBACK, "上一步");
    ::SetDlgItemTextA(m_hWnd, ID_WIZNEXT, "下一步");
    ::SetDlgItemTextA(m_hWnd, ID_WIZFINISH, "完成");
    ::SetDlgItemTextA(m_hWnd, IDCANCEL, "取消");
    ::SetDlgItemTextA(m_hWnd, IDHELP, "帮助");
    // The base call creates the pages; Next starts disabled until the settings page's timer
    // enables it.
    BOOL result = CPropertySheet::OnInitDialog();
    ::SetWindowTextW(m_hWnd, g_wizardTitle.c_str());
    ::EnableWindow(::GetDlgItem(m_hWnd, ID_WIZNEXT), FALSE);
    // The parent is the backdrop, redrawn once the sheet is in place.
    if (CWnd* backdrop = GetParent()) {
        constexpr UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_ALLCHILDREN;
        ::RedrawWindow(backdrop->m_hWnd, nullptr, nullptr, flags);
    }
    return result;
}

void CSetUpSheet::OnShowWindow(BOOL show, UINT status) {
    CPropertySheet::OnShowWindow(show, status);
    ::EnableWindow(::GetDlgItem(m_hWnd, ID_WIZNEXT), FALSE);
}

// Closing the window, Cancel and the system close all lead to OnSetupCancel.
void CSetUpSheet::OnClose() { OnSetupCancel(); }
void CSetUpSheet::OnCancelCommand() { OnSetupCancel(); }

void CSetUpSheet::OnSysCommand(UINT id, LPARAM lParam) {
    if ((id & 0xFFF0) == SC_CLOSE) {
        OnSetupCancel();
        return;
    }
    CPropertySheet::OnSysCommand(id, lParam);
}

// The close goes through OnSetupCancel; the flag then makes the next sheet skip its welcome and
// agreement pages.
void CSetUpSheet::OnRerun() {
    ::SendMessageA(m_hWnd, WM_CLOSE, 0, 0);
    g_restartWizard = 1;
}

void CSetUpSheet::OnSetupCancel() {
    // Once the registering step began (Cancel disabled) an undo would delete updated files whose
    // backups are gone: closing waits for the end of the run like the disabled Cancel.
    if (progress.worker && !::IsWindowEnabled(::GetDlgItem(m_hWnd, IDCANCEL)))
        return;
    // The worker is held while the question is open and resumed only when the user answers No.
    CWinThread* worker = progress.worker;
    if (worker)
        worker->SuspendThread();
    if (!finished) {
        if (::MessageBoxA(m_hWnd, "确定要退出安装吗 ?", "", MB_YESNO) != IDYES) {
            if (worker)
                worker->ResumeThread();
            return;
        }
        if (worker) {
            // The suspended worker stopped at a safe point and is never resumed: the undo starts
            // from consistent lists and folders.
            progress.workers.Abandon();
            // Install runs undo through SetupRollbackProc, uninstall and update runs through
            // RestoreWorkerProc. The sheet stays open until that worker reports its end and
            // Finished marks the run finished.
            progress.worker = progress.workers.Start(selfDelete == 0 ? &SetupRollbackProc : &RestoreWorkerProc, this);
            return;
        }
    }
    progress.worker = nullptr;
    // A worker that reported its end may still be on its last steps (the file type, the driver
    // wizard): the process ends with the sheet, so they are let finish first.
    progress.workers.WaitForRunning();
    // The cabinet was extracted below the work folder.
    const std::u16string stagingRoot = TempFolderPath(u"derosetup");
    for (const char16_t* folder : {u"安装程序目录", u"公共文件目录", u"字体文件目录", u"注册文件目录"})
        DeletePathRecursive(stagingRoot + u"\\" + folder);
    EndDialog(IDCANCEL);
    // Self-deletion is kept only for a program file of at most 12000000 bytes with no data.cab or
    // setup.xml beside it; for example, a 15 MB program clears it.
    if (selfDelete) {
        selfDelete = 0;
        WIN32_FILE_ATTRIBUTE_DATA data{};
        bool small = GetFileAttributesExW(g_programPath.c_str(), GetFileExInfoStandard, &data) &&
                     data.nFileSizeHigh == 0 && data.nFileSizeLow <= 12000000;
        if (small && !FileExists(g_programFolder + u"\\data.cab") && !FileExists(g_programFolder + u"\\setup.xml"))
            selfDelete = 1;
    }
}

void CSetUpSheet::OnHelpCommand() {
    CPropertyPage* page = GetActivePage();
    const char* text = nullptr;
    std::string own;
    if (page == &agreement) {
        text = "请认真阅读该协议, 单击下一步接受该协议,单击取消退出安装!";
    } else if (page == &settings) {
        text = "选择安装版本和路径!";
    } else if (page == &progress) {
        if (!g_workerDone) {
            text = g_workerMode == WorkerMode::Install  ? "请先完成安装!"
                   : g_workerMode == WorkerMode::Update ? "请先完成更新!"
                                                        : "请先完成卸载!";
        } else if (g_workerMode == WorkerMode::Uninstall) {
            text = "卸载成功!";
        } else {
            std::u16string pattern = settings.choice.installFolder + u"\\system\\*.chm";
            WIN32_FIND_DATAW found{};
            HANDLE find = FindFirstFileW(pattern.c_str(), &found);
            if (find != INVALID_HANDLE_VALUE) {
                FindClose(find);
                std::u16string help = settings.choice.installFolder + u"\\system\\" + found.cFileName;
                detail::OpenWithShell(help, u"", false);
            }
        }
    }
    if (text)
        ::MessageBoxA(m_hWnd, text, "", MB_OK);
}

}  // namespace Setup

// The setup wizard's progress page: starts the work, shows its progress and offers what
// follows it.
#include "setup/wizard/setup_sheet.h"

#include "platform/text/gbk.h"
#include "platform/ui/window_api.h"
#include "setup/cabinet/progress_messages.h"
#include "setup/engine/shortcuts.h"
#include "setup/wizard/globals.h"
#include "setup/wizard/restart_state.h"
#include "sheet_support.h"
#include "shell_launch.h"

namespace Setup {

// Worker and cabinet messages are routed here; WM_SETUP_ERROR and WM_CAB_ERROR share one handler,
// so both kinds of error take the same path.
BEGIN_MESSAGE_MAP(CSetUpPage, CPropertyPage)
ON_MESSAGE(WM_SETUP_STATUS, OnStatus)
ON_MESSAGE(WM_SETUP_POSITION, OnPosition)
ON_MESSAGE(WM_SETUP_ERROR, OnError)
ON_MESSAGE(WM_CAB_ERROR, OnError)
ON_MESSAGE(WM_SETUP_RANGE, OnRange)
ON_MESSAGE(WM_SETUP_FINISHED, OnFinished)
ON_MESSAGE(WM_SETUP_REGISTERING, OnRegistering)
ON_MESSAGE(WM_CAB_INFO, OnCabinetInfo)
ON_BN_CLICKED(IDC_DETAILS_BUTTON, OnDetails)
ON_BN_CLICKED(IDC_UPDATE_BUTTON, OnUpdate)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CSetUpSheet* CSetUpPage::Sheet() const { return static_cast<CSetUpSheet*>(GetSheet()); }

// The list box takes ANSI text, so the line is converted to GBK first. LB_ADDSTRING returns the
// new line's index, or a negative value when it fails, and only a valid index is scrolled to the
// top.
void CSetUpPage::AddDetail(const std::u16string& text) {
    std::string gbk = Gbk(text);
    LRESULT line =
        ::SendDlgItemMessageA(m_hWnd, IDC_DETAILS_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(gbk.c_str()));
    // The newest line stays in sight while the work goes on.
    if (line >= 0)
        ::SendDlgItemMessageA(m_hWnd, IDC_DETAILS_LIST, LB_SETTOPINDEX, static_cast<WPARAM>(line), 0);
}

// The bar starts with the lower..upper range kept in the page. When the sheet found a pending
// restart, the page comes up already finished. The choice is refilled from the restart file, Back
// is hidden and Finish is destroyed. Finished then runs at once, and the file is deleted
// afterwards so the next start is a normal one.
BOOL CSetUpPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    ::SendDlgItemMessageA(m_hWnd, page::kProgressBar, PBM_SETRANGE32, static_cast<WPARAM>(lower), upper);
    if (Sheet()->restartPending) {
        resumed = true;
        ReadRestartState(Sheet()->settings.choice);
        // Finished places its extra button on this rectangle, so it has to be taken before the
        // Finish button is destroyed.
        HWND finish = SheetItem(this, kFinish);
        ::GetWindowRect(finish, &finishRect);
        ::DestroyWindow(finish);
        ::ShowWindow(SheetItem(this, kBack), SW_HIDE);
        // For example, fresh 0 gives code 1, which takes the exit branch of Finished; any other
        // value gives code 0.
        Finished(Sheet()->settings.choice.fresh == 0 ? 1 : 0, u"卸载完成");
        DeleteRestartState();
    }
    return TRUE;
}

BOOL CSetUpPage::OnSetActive() {
    BOOL shown = CPropertyPage::OnSetActive();
    // A resumed page offers only Finish; the layout below is for a run that has not started yet.
    if (resumed) {
        SetButtons(this, PSWIZB_FINISH);
        return shown;
    }
    SetButtons(this, PSWIZB_BACK | PSWIZB_FINISH);
    // Clearing finished lets OnWizardFinish start a new run after the user came back to this page.
    Sheet()->finished = 0;
    HWND back = SheetItem(this, kBack);
    ::ShowWindow(back, SW_SHOW);
    HWND finish = SheetItem(this, kFinish);
    ::GetWindowRect(finish, &finishRect);
    ::ShowWindow(finish, SW_SHOW);
    const CADVer& choice = Sheet()->settings.choice;
    // An installed value of 0 means a new install, so Finish is labelled to start it; otherwise it
    // uninstalls.
    if (choice.installed == 0) {
        ::SetWindowTextA(finish, "开始");
        if (updateButton)
            ::ShowWindow(updateButton, SW_HIDE);
    } else {
        ::SetWindowTextA(finish, "卸载");
        // When a data.cab was found, an installed copy can also be updated. The update button
        // takes Back's place and Back moves left by its own width plus 30 pixels. For example,
        // Back at x 200 and 75 wide gives update at 200 and Back at 95.
        if (Sheet()->hasPackage) {
            RECT r{};
            ::GetWindowRect(back, &r);
            POINT p{r.left, r.top};
            ::ScreenToClient(GetParent()->m_hWnd, &p);
            // The button is created once, as a child of the sheet, and is shown again on later
            // visits.
            if (!updateButton) {
                updateButton = ::CreateWindowExA(0, "BUTTON", "更新", WS_CHILD | WS_VISIBLE, p.x, p.y, r.right - r.left,
                                                 r.bottom - r.top, GetParent()->m_hWnd,
                                                 reinterpret_cast<HMENU>(static_cast<std::intptr_t>(IDC_UPDATE_BUTTON)),
                                                 nullptr, nullptr);
            } else {
                ::ShowWindow(updateButton, SW_SHOW);
            }
            ::MoveWindow(back, p.x - (r.right - r.left) - 30, p.y, r.right - r.left, r.bottom - r.top, TRUE);
        }
    }
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_QUICK_LAUNCH), SW_HIDE);
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_RUN_NOW), SW_HIDE);
    ::SetWindowTextW(GetParent()->m_hWnd, g_wizardTitle.c_str());
    return shown;
}

BOOL CSetUpPage::OnKillActive() {
    // The update button belongs to the sheet, not the page, so it would stay visible on other
    // pages unless it is hidden here.
    if (updateButton)
        ::ShowWindow(updateButton, SW_HIDE);
    return CPropertyPage::OnKillActive();
}

// Finish starts the worker but always returns FALSE, so the sheet never closes through Finish;
// closing goes through the sheet's cancel path.
BOOL CSetUpPage::OnWizardFinish() {
    if (busy)
        return FALSE;
    busy = true;
    SetButtons(this, PSWIZB_BACK | PSWIZB_FINISH);
    ::ShowWindow(SheetItem(this, kBack), SW_HIDE);
    CSetUpSheet* sheet = Sheet();
    const CADVer& choice = sheet->settings.choice;
    // Set by Finished: once a run has ended, Finish does not start another one.
    if (sheet->finished)
        return FALSE;
    if (choice.installed == 0) {
        ::DestroyWindow(SheetItem(this, kFinish));
        // The globals are filled before the worker starts, because it reads them and posts its
        // progress to this window.
        g_progressWindow.store(m_hWnd);
        g_chosenDescription = choice;
        g_workerMode = WorkerMode::Install;
        worker = workers.Start(&SetupWorkerProc, this);
        // selfDelete picks the undo on cancel: 0 makes the sheet run SetupRollbackProc, 1 makes it
        // run RestoreWorkerProc.
        sheet->selfDelete = 0;
        g_productFolder = choice.installFolder;
    } else {
        g_progressWindow.store(m_hWnd);
        g_chosenDescription = choice;
        if (updateButton)
            ::ShowWindow(updateButton, SW_HIDE);
        g_workerMode = WorkerMode::Uninstall;
        ::DestroyWindow(SheetItem(this, kFinish));
        worker = workers.Start(&UninstallWorkerProc, this);
        sheet->selfDelete = 1;
    }
    return FALSE;
}

// Update reads the copy's install record to find its folder, hides Back and Finish by shrinking
// them to nothing, and starts the worker in Update mode. Unlike install, the worker gets no page
// pointer.
void CSetUpPage::OnUpdate() {
    if (updating)
        return;
    updating = true;
    SetButtons(this, PSWIZB_BACK | PSWIZB_FINISH);
    ::ShowWindow(SheetItem(this, kBack), SW_SHOW);
    ::ShowWindow(updateButton, SW_HIDE);
    InstallInfo record;
    record.description = Sheet()->settings.choice;
    record.product = record.description.product;
    // Reading fills installFolder; when it stays empty the update stops with a message.
    record.LoadOrRemoveInstallRecord(RecordMode::Read);
    if (record.installFolder.empty()) {
        ::MessageBoxA(m_hWnd, "获取安装目录失败!", "", MB_OK);
        return;
    }
    HWND finish = SheetItem(this, kFinish);
    ::GetWindowRect(finish, &finishRect);
    ::MoveWindow(SheetItem(this, kBack), 0, 0, 0, 0, TRUE);
    ::MoveWindow(finish, 0, 0, 0, 0, TRUE);
    g_progressWindow.store(m_hWnd);
    g_chosenDescription = Sheet()->settings.choice;
    // The update goes to the folder from the record, not to the one the settings page shows.
    g_chosenDescription.installFolder = record.installFolder;
    g_workerMode = WorkerMode::Update;
    worker = workers.Start(&SetupWorkerProc, nullptr);
}

// The status line always shows the text; the details list gets it only when TakeText did not flag
// it as none.
LRESULT CSetUpPage::OnStatus(WPARAM, LPARAM lParam) {
    bool none = false;
    std::u16string text = TakeText(lParam, &none);
    ::SetDlgItemTextW(m_hWnd, page::kStatusLine, text.c_str());
    if (!none)
        AddDetail(text);
    return 0;
}

LRESULT CSetUpPage::OnPosition(WPARAM wParam, LPARAM lParam) {
    bool none = false;
    std::u16string text = TakeText(lParam, &none);
    if (page::ShowPositionLine(m_hWnd, text, none))
        AddDetail(text);
    // wParam is the worker's position, placed within the range last set by OnRange.
    page::MoveProgressBar(m_hWnd, wParam, lower, upper);
    return 0;
}

LRESULT CSetUpPage::OnError(WPARAM, LPARAM lParam) {
    std::u16string text = TakeText(lParam);
    AddDetail(text);
    ::MessageBoxW(m_hWnd, text.c_str(), g_wizardTitle.c_str(), MB_OK | MB_ICONSTOP);
    // With worker cleared, the sheet's cancel no longer treats the run as going on and closes
    // without an undo.
    worker = nullptr;
    return 0;
}

LRESULT CSetUpPage::OnRange(WPARAM wParam, LPARAM lParam) {
    // The new bounds land in lower and upper, which OnPosition and Finished read later.
    page::SetProgressRange(m_hWnd, wParam, lParam, &lower, &upper);
    return 0;
}

LRESULT CSetUpPage::OnRegistering(WPARAM, LPARAM lParam) {
    TakeText(lParam);
    ::EnableWindow(SheetItem(this, IDCANCEL), FALSE);
    return 0;
}

LRESULT CSetUpPage::OnCabinetInfo(WPARAM, LPARAM lParam) {
    // The text is taken and dropped; nothing is shown.
    TakeText(lParam);
    return 0;
}

LRESULT CSetUpPage::OnFinished(WPARAM wParam, LPARAM lParam) {
    Finished(wParam, TakeText(lParam));
    return 0;
}

// Shared by the worker's end message and the resumed start. It clears the worker, marks the run
// done for help and for the sheet, and adds a button where Finish stood, using Cancel's style.
// Code 1 leaves only an exit button. A choice that needs a restart writes the restart state. Every
// other run offers the quick launch and run-now boxes, which OnDestroy acts on.
void CSetUpPage::Finished(WPARAM code, std::u16string text) {
    CSetUpSheet* sheet = Sheet();
    worker = nullptr;
    g_workerDone = 1;
    SetButtons(this, PSWIZB_BACK | PSWIZB_FINISH);
    AddDetail(text);
    // The returned window is the sheet's Cancel button, which is relabelled and shown as the exit
    // below.
    HWND cancel = page::ShowRunEnd(this, text, upper);
    sheet->finished = 1;
    const CADVer& choice = sheet->settings.choice;
    if (!rerunButton) {
        POINT p{finishRect.left, finishRect.top};
        ::ScreenToClient(GetParent()->m_hWnd, &p);
        rerunButton = ::CreateWindowExA(
            0, "BUTTON", "更新", static_cast<DWORD>(::GetWindowLongA(cancel, GWL_STYLE)), p.x, p.y,
            finishRect.right - finishRect.left, finishRect.bottom - finishRect.top, GetParent()->m_hWnd,
            reinterpret_cast<HMENU>(static_cast<std::intptr_t>(IDC_RERUN_BUTTON)), nullptr, nullptr);
    }
    // A related file name longer than 4 characters, for example "a.exe", hides the new button.
    if (choice.relatedFile.size() > 4)
        ::ShowWindow(rerunButton, SW_HIDE);
    if (code == 1) {
        sheet->selfDelete = 1;
        ::ShowWindow(::GetDlgItem(m_hWnd, IDC_QUICK_LAUNCH), SW_HIDE);
        ::ShowWindow(::GetDlgItem(m_hWnd, IDC_RUN_NOW), SW_HIDE);
        ::SetWindowTextA(cancel, "退出");
        ::ShowWindow(cancel, SW_SHOW);
        return;
    }
    if (updateButton)
        ::ShowWindow(updateButton, SW_HIDE);
    if (choice.restart) {
        ::ShowWindow(rerunButton, SW_HIDE);
        // WriteRestartState asks for a reboot and, if the user accepts, ends the process.
        WriteRestartState(choice);
        return;
    }
    // Both boxes start unchecked, so closing does nothing unless the user ticks one.
    for (int id : {IDC_QUICK_LAUNCH, IDC_RUN_NOW}) {
        ::CheckDlgButton(m_hWnd, id, BST_UNCHECKED);
        ::ShowWindow(::GetDlgItem(m_hWnd, id), SW_SHOW);
    }
    if (choice.relatedFile.size() > 4)
        ::SetDlgItemTextA(m_hWnd, IDC_RUN_NOW, "运行Dero");
    ::ShowWindow(SheetItem(this, kBack), SW_HIDE);
}

// Each click toggles the details list and switches the button text to match.
void CSetUpPage::OnDetails() {
    HWND list = ::GetDlgItem(m_hWnd, IDC_DETAILS_LIST);
    bool show = !::IsWindowVisible(list);
    ::ShowWindow(list, show ? SW_SHOW : SW_HIDE);
    ::SetDlgItemTextA(m_hWnd, IDC_DETAILS_BUTTON, show ? "隐藏详细信息" : "显示详细信息");
}

// The ticked boxes act when the page is destroyed with the sheet. Run-now prefers the related file
// in the install folder when it exists. Otherwise it starts the host program with /p and the
// profile name, using zwcad.exe when the uppercased product name begins with ZWCAD.
void CSetUpPage::OnDestroy() {
    const CADVer& choice = Sheet()->settings.choice;
    if (::IsDlgButtonChecked(m_hWnd, IDC_QUICK_LAUNCH) == BST_CHECKED)
        AddQuickLaunchShortcut(choice);
    if (::IsDlgButtonChecked(m_hWnd, IDC_RUN_NOW) == BST_CHECKED) {
        std::u16string own = choice.installFolder + u"\\" + choice.relatedFile;
        if (choice.relatedFile.size() > 0 && FileExists(own)) {
            detail::OpenWithShell(own, u"", true);
        } else {
            bool zwcad = platform::text::GbkToUpper(Gbk(choice.cadProduct)).rfind("ZWCAD", 0) == 0;
            std::u16string host = choice.cadFolder + (zwcad ? u"\\zwcad.exe" : u"\\acad.exe");
            std::u16string arguments = u"/p " + choice.profileName;
            detail::OpenWithShell(host, arguments, true);
        }
    }
    CPropertyPage::OnDestroy();
}

}  // namespace Setup

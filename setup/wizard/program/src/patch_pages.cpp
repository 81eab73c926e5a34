// The patch wizard's pages: the choice of targets, and the install with its progress, cancel and
// rollback; and the workers the install page starts.
#include "setup/program/patch_sheet.h"

#include "platform/text/encoding.h"
#include "platform/ui/window_api.h"
#include "platform/win/threads.h"
#include "setup/cabinet/progress_messages.h"
#include "setup/engine/patch_engine.h"
#include "setup/engine/setup_xml.h"
#include "setup/wizard/globals.h"
#include "setup/wizard/page_support.h"

namespace Setup {

namespace {

using page::SetButtons;
using page::SheetItem;
using page::TakeText;

}  // namespace

// The target page.

BEGIN_MESSAGE_MAP(CBeginPatchPage, CPropertyPage)
ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CBeginPatchPage::OnInitDialog() {
    // The base class has to set the dialog up before the tree control can be subclassed. After
    // that, CPatchTree's own handlers see the control's clicks and destruction, and Fill can read
    // the registry and "setup.xml" into the tree.
    CPropertyPage::OnInitDialog();
    tree.SubclassDlgItem(IDC_PATCH_TREE, this);
    tree.Fill();
    return TRUE;
}

BOOL CBeginPatchPage::OnSetActive() {
    BOOL shown = CPropertyPage::OnSetActive();
    // This is the first page, so Next is the only button enabled. Back is hidden and Next is
    // relabelled "开始", because leaving this page starts the patch.
    SetButtons(this, PSWIZB_NEXT);
    ::ShowWindow(SheetItem(this, ID_WIZBACK), SW_HIDE);
    ::SetWindowTextA(SheetItem(this, ID_WIZNEXT), "开始");
    return shown;
}

BOOL CBeginPatchPage::OnKillActive() {
    // CollectCheckedTargets rewrites the sheet's targets as a side effect, and the install page
    // reads them from there. With nothing checked, returning FALSE keeps the wizard on this page.
    auto* sheet = static_cast<CPatchSheet*>(GetSheet());
    if (CollectCheckedTargets(tree, sheet->targets) == 0) {
        ::MessageBoxA(m_hWnd, "必须先选择安装项才能继续", "", MB_OK);
        return FALSE;
    }
    return CPropertyPage::OnKillActive();
}

void CBeginPatchPage::OnSize(UINT, int cx, int cy) {
    // A WM_SIZE can arrive before OnInitDialog has subclassed the tree, so it is only resized once
    // it has a window; it always fills the whole page.
    if (tree.m_hWnd)
        ::MoveWindow(tree.m_hWnd, 0, 0, cx, cy, TRUE);
}

// The install page.

BEGIN_MESSAGE_MAP(CInstallPatchPage, CPropertyPage)
ON_MESSAGE(WM_PATCH_POSITION, OnPosition)
ON_MESSAGE(WM_PATCH_RANGE, OnRange)
ON_MESSAGE(WM_PATCH_REGISTERING, OnRegistering)
ON_MESSAGE(WM_PATCH_FINISHED, OnFinished)
ON_MESSAGE(WM_CAB_INFO, OnCabinetLine)
ON_MESSAGE(WM_CAB_ERROR, OnCabinetLine)
ON_BN_CLICKED(IDC_PATCH_DETAILS, OnDetails)
END_MESSAGE_MAP()

CPatchSheet* CInstallPatchPage::Sheet() const { return static_cast<CPatchSheet*>(GetSheet()); }

// Entering the page starts the patch at once. MatchPatchTargets erases from both lists, so it is
// handed copies, leaving the sheet's targets and g_patchDescriptions whole. Its result goes into
// matched, which each worker reads.
BOOL CInstallPatchPage::OnSetActive() {
    SetButtons(this, PSWIZB_FINISH);
    LoadSetupXml();
    g_patchDescriptions = g_packageProfiles;
    std::vector<ConfigItem> targets = Sheet()->targets;
    std::vector<CADVer> descriptions = g_patchDescriptions;
    matched = MatchPatchTargets(descriptions, targets);
    BOOL shown = CPropertyPage::OnSetActive();
    // Finish is moved onto Cancel's place with Cancel's size and is labelled "取消", and Cancel is
    // hidden. One button then cancels while the worker runs and finishes afterwards, as
    // OnWizardFinish decides.
    HWND finish = SheetItem(this, ID_WIZFINISH);
    HWND cancel = SheetItem(this, IDCANCEL);
    RECT place{};
    ::GetWindowRect(cancel, &place);
    POINT corner{place.left, place.top};
    ::ScreenToClient(GetParent()->m_hWnd, &corner);
    ::MoveWindow(finish, corner.x, corner.y, place.right - place.left, place.bottom - place.top, TRUE);
    ::SetWindowTextA(finish, "取消");
    ::ShowWindow(cancel, SW_HIDE);
    // The progress window is set before the thread starts, so the worker's first messages already
    // reach this page.
    g_progressWindow.store(m_hWnd);
    g_patchWorker = AfxBeginThread(&PatchWorkerProc, this);
    return shown;
}

bool CInstallPatchPage::StopAndRollBack(const char* question, bool suspendFirst) {
    // Returns false without asking when no worker runs. With suspendFirst the worker is held still
    // while the question is shown, and it is resumed if the user answers Cancel.
    CWinThread* worker = g_patchWorker.load();
    if (!worker)
        return false;
    if (suspendFirst)
        worker->SuspendThread();
    if (::MessageBoxA(m_hWnd, question, "", MB_OKCANCEL) != IDOK) {
        if (suspendFirst)
            worker->ResumeThread();
        return false;
    }
    // The worker stops at its next safe point; the rollback then finds what it left.
    if (g_patchWorker.load() == worker) {
        TerminateThread(worker->m_hThread, 0);
        g_patchWorker = nullptr;
    }
    ::EnableWindow(SheetItem(this, ID_WIZFINISH), FALSE);
    rollingBack = true;
    g_progressWindow.store(m_hWnd);
    g_patchWorker = AfxBeginThread(&PatchRollbackProc, this);
    return true;
}

BOOL CInstallPatchPage::OnWizardFinish() {
    // The Finish button plays two parts. Once the sheet is finished, TRUE closes it. With no
    // worker running it also closes. Otherwise the user is asked about rolling back, and FALSE
    // keeps the sheet open whatever they answer.
    if (Sheet()->finished)
        return TRUE;
    // Once registering began there is no way back: the end of the run is waited for.
    if (registering || rollingBack)
        return FALSE;
    if (!g_patchWorker.load())
        return TRUE;
    StopAndRollBack("确定要取消安装吗?", false);
    return FALSE;
}

void CInstallPatchPage::AddDetail(const std::u16string& text, bool select) {
    // The details list is an ANSI list box, so lines are converted to GBK first. LB_ADDSTRING
    // returns a negative value on failure, so the selection is only moved to a valid index;
    // selecting keeps the newest position line in view.
    const std::string gbk = platform::text::Utf16ToGbk(text);
    const LRESULT index =
        ::SendDlgItemMessageA(m_hWnd, IDC_PATCH_DETAILS_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(gbk.c_str()));
    if (select && index >= 0)
        ::SendDlgItemMessageA(m_hWnd, IDC_PATCH_DETAILS_LIST, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

LRESULT CInstallPatchPage::OnPosition(WPARAM wParam, LPARAM lParam) {
    // A null text means the worker sent no line: the default status is shown and nothing is added
    // to the details. The bar moves either way.
    bool none = false;
    const std::u16string text = TakeText(lParam, &none);
    if (page::ShowPositionLine(m_hWnd, text, none))
        AddDetail(text, true);
    page::MoveProgressBar(m_hWnd, wParam, lower, upper);
    return 0;
}

LRESULT CInstallPatchPage::OnRange(WPARAM wParam, LPARAM lParam) {
    // For example, wParam 250 and lParam 0 give the range 0 to 250; later positions are only
    // applied from 0 to 249.
    page::SetProgressRange(m_hWnd, wParam, lParam, &lower, &upper);
    return 0;
}

LRESULT CInstallPatchPage::OnRegistering(WPARAM, LPARAM lParam) {
    AddDetail(TakeText(lParam), false);
    // From here Cancel and Finish are both disabled. OnWizardFinish and OnPatchClose also refuse
    // while registering is set, so nothing can interrupt this step.
    registering = true;
    ::EnableWindow(SheetItem(this, IDCANCEL), FALSE);
    ::EnableWindow(SheetItem(this, ID_WIZFINISH), FALSE);
    return 0;
}

LRESULT CInstallPatchPage::OnFinished(WPARAM wParam, LPARAM lParam) {
    const std::u16string text = TakeText(lParam);
    SetButtons(this, PSWIZB_BACK | PSWIZB_FINISH);
    AddDetail(text, false);
    // A nonzero wParam leaves the bar at the range's lower bound; zero fills it to the upper
    // bound. With the range 0 to 100, wParam 1 shows 0 and wParam 0 shows 100.
    page::ShowRunEnd(this, text, wParam ? lower : upper);
    HWND finish = SheetItem(this, ID_WIZFINISH);
    ::ShowWindow(finish, SW_SHOW);
    ::EnableWindow(finish, TRUE);
    ::SetWindowTextA(finish, "完成(&F)");
    registering = false;
    rollingBack = false;
    // After this, Finish and every close path simply end the dialog.
    Sheet()->finished = 1;
    return 0;
}

LRESULT CInstallPatchPage::OnCabinetLine(WPARAM, LPARAM lParam) {
    // Cabinet lines are not shown; they are taken only so that the block the sender allocated is
    // freed.
    TakeText(lParam);
    return 0;
}

void CInstallPatchPage::OnDetails() {
    HWND list = ::GetDlgItem(m_hWnd, IDC_PATCH_DETAILS_LIST);
    // The details list and the button's label are toggled together.
    const bool show = !::IsWindowVisible(list);
    ::ShowWindow(list, show ? SW_SHOW : SW_HIDE);
    ::SetDlgItemTextA(m_hWnd, IDC_PATCH_DETAILS, show ? "隐藏详细信息" : "显示详细信息");
}

// The workers.

namespace {

// Runs one step of the engine (the patch, or undoing it) on the page's targets; the page hears of
// it through its messages.
UINT RunPatchStep(LPVOID param, void (PatchEngine::*step)()) {
    // The engine works on a copy of the page's matched list and keeps its own program folder
    // unless g_programFolder is known. Every exception is swallowed, so the thread always goes on
    // to clear g_patchWorker.
    auto* page = static_cast<CInstallPatchPage*>(param);
    try {
        PatchEngine engine;
        engine.targets = page->matched;
        if (!g_programFolder.empty())
            engine.programFolder = g_programFolder;
        g_progressWindow.store(page->m_hWnd);
        (engine.*step)();
    } catch (...) {
    }
    // Clearing this tells OnWizardFinish and OnPatchClose that no worker runs any more, so the
    // next Finish or close no longer offers a rollback.
    g_patchWorker = nullptr;
    return 0;
}

}  // namespace

UINT PatchWorkerProc(LPVOID param) { return RunPatchStep(param, &PatchEngine::RunPatchInstall); }

UINT PatchRollbackProc(LPVOID param) { return RunPatchStep(param, &PatchEngine::RollbackPatch); }

}  // namespace Setup

// The patch wizard's sheet: its pages' dialogs, the pages and closing.
#include "setup/program/patch_sheet.h"

#include "platform/ui/dialog_manager.h"
#include "platform/ui/resources.h"
#include "platform/ui/window_api.h"
#include "setup/wizard/backdrop.h"
#include "setup/wizard/globals.h"
#include "setup/wizard/page_support.h"

namespace Setup {

// Null whenever no patch worker runs. It is atomic because a worker clears it while the interface
// thread tests it.
std::atomic<CWinThread*> g_patchWorker{nullptr};
std::vector<CADVer> g_patchDescriptions;

namespace {

void AddResources() {
    // The static flag runs the lambda once per process, so the two page dialogs are registered
    // only once however many sheets are built.
    static const bool added = [] {
        using platform::ui::Control;
        using platform::ui::ControlKind;
        HINSTANCE m = SetupResources();
        platform::ui::DialogTemplate targets =
            page::PageDialog(IDD_PATCH_TARGETS, 143,
                             {Control(IDC_PATCH_TREE, ControlKind::TreeView, "", 7, 7, 303, 129,
                                      TVS_CHECKBOXES | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT)});
        platform::ui::AddDialog(m, targets);
        platform::ui::DialogTemplate install =
            page::PageDialog(IDD_PATCH_INSTALL, 143,
                             {Control(page::kStatusLine, ControlKind::Static, "正在安装...", 7, 7, 300, 10),
                              Control(page::kProgressBar, ControlKind::Progress, "", 7, 20, 303, 12),
                              Control(IDC_PATCH_DETAILS, ControlKind::PushButton, "显示详细信息", 240, 38, 70, 14),
                              Control(IDC_PATCH_DETAILS_LIST, ControlKind::ListBox, "", 7, 56, 303, 80)});
        // controls[3] is the details list: it starts hidden and OnDetails shows it.
        install.controls[3].hidden = true;
        platform::ui::AddDialog(m, install);
        return true;
    }();
    (void)added;
}

}  // namespace

BEGIN_MESSAGE_MAP(CPatchSheet, CPropertySheet)
ON_WM_CLOSE()
ON_WM_SYSCOMMAND()
ON_COMMAND(IDCANCEL, OnCancelCommand)
END_MESSAGE_MAP()

CPatchSheet::CPatchSheet(LPCWSTR caption, CWnd* parent) : CPropertySheet(caption, parent) {
    // The dialog templates have to exist before the pages are added and created from them.
    AddResources();
    // The page titles and the header and watermark pictures are used only when g_useHeader is 1;
    // otherwise the wizard has plain pages.
    if (g_useHeader == 1) {
        page::SetPageHeader(targetPage, "选择路径", "选择补丁路径");
        page::SetPageHeader(installPage, "安装补丁", "安装补丁到本地");
        page::UseWizardPictures(*this);
    }
    AddPage(&targetPage);
    AddPage(&installPage);
    finished = 0;
}

BOOL CPatchSheet::OnInitDialog() {
    BOOL result = CPropertySheet::OnInitDialog();
    ::SetWindowTextW(m_hWnd, g_wizardTitle.c_str());
    // When the sheet has a parent (the backdrop), the backdrop and all its children are repainted
    // at once, so the area under the newly shown sheet does not stay stale.
    if (CWnd* backdrop = GetParent()) {
        constexpr UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_ALLCHILDREN;
        ::RedrawWindow(backdrop->m_hWnd, nullptr, nullptr, flags);
    }
    return result;
}

void CPatchSheet::OnPatchClose() {
    // Close, Cancel and the system close all end up here. While an unfinished run has a worker,
    // the sheet never closes: during registering or a rollback the request is ignored, and
    // otherwise the user is asked, with the worker suspended, whether to stop and roll back.
    if (!finished && g_patchWorker.load()) {
        // After the registering step, and while a rollback runs, the end is waited for.
        if (installPage.registering || installPage.rollingBack)
            return;
        installPage.StopAndRollBack("确定要停止安装吗?", true);
        return;
    }
    EndDialog(IDCANCEL);
}

void CPatchSheet::OnClose() { OnPatchClose(); }
void CPatchSheet::OnCancelCommand() { OnPatchClose(); }

void CPatchSheet::OnSysCommand(UINT id, LPARAM lParam) {
    // The low four bits of a WM_SYSCOMMAND code are used by the system, so they are masked off
    // before comparing with SC_CLOSE.
    if ((id & 0xFFF0) == SC_CLOSE) {
        OnPatchClose();
        return;
    }
    CPropertySheet::OnSysCommand(id, lParam);
}

}  // namespace Setup

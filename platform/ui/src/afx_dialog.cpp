// CDialog: dialogs from templates, modal and modeless.
#include "platform/ui/afx_dialog.h"

#include "platform/text/format.h"
#include "platform/ui/answer_source.h"
#include "platform/ui/dialog_manager.h"
#include "platform/ui/resources.h"

// WM_INITDIALOG goes to HandleInitDialog, and the OK and Cancel commands go to the virtual OnOK
// and OnCancel.
BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_nIDHelp(templateId), m_nTemplateId(templateId), m_pParentWnd(parent) {}

namespace {

// Looks in the module AfxGetResourceHandle returns. A missing template is logged with that
// module's name and gives null.
const platform::ui::DialogTemplate* FindTemplate(UINT id) {
    HINSTANCE module = AfxGetResourceHandle();
    const platform::ui::DialogTemplate* t = platform::ui::FindDialog(module, id);
    if (!t) {
        platform::ui::AppendTranscript(platform::text::Format("dialog %u not found in the resources of \"%s\"", id,
                                                              platform::ui::ResourceModuleName(module)));
    }
    return t;
}

}  // namespace

// Creates a modeless dialog. The template id and parent are stored even if creation then fails,
// and the call refuses while this object already has a window. The callback attaches the new
// window to this object.
BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    m_nTemplateId = templateId;
    if (parent) {
        m_pParentWnd = parent;
    }
    const platform::ui::DialogTemplate* t = FindTemplate(templateId);
    if (!t || m_hWnd) {
        return FALSE;
    }
    HWND hwnd = platform::ui::CreateDialogFromTemplate(*t, m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr, nullptr, 0,
                                                       [this](HWND h) { SubclassWindow(h); });
    return hwnd != nullptr;
}

// The template is copied and WS_CHILD is removed, so even a child-style template runs as a
// top-level window. The owner falls back to the active window. The window is destroyed after the
// modal loop if it still exists; -1 reports that no dialog could be run.
INT_PTR CDialog::DoModal() {
    const platform::ui::DialogTemplate* t = FindTemplate(m_nTemplateId);
    if (!t || m_hWnd) {
        return -1;
    }
    HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : ::GetActiveWindow();
    platform::ui::DialogTemplate modal = *t;
    modal.style &= ~WS_CHILD;
    HWND hwnd = platform::ui::CreateDialogFromTemplate(modal, owner, nullptr, 0, [this](HWND h) { SubclassWindow(h); });
    if (!hwnd) {
        return -1;
    }
    INT_PTR result = platform::ui::RunModalDialog(hwnd, m_nTemplateId);
    if (::IsWindow(hwnd)) {
        ::DestroyWindow(hwnd);
    }
    return result;
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }

// Loads the member values into the controls. Returning TRUE leaves initial focus to the dialog
// manager.
BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

// When validation fails the dialog stays open, and Fail has already focused the bad control.
void CDialog::OnOK() {
    if (!UpdateData(TRUE)) {
        return;
    }
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::EndDialog(int result) { ::EndDialog(m_hWnd, result); }

// CWnd gets the first chance at the message, then the dialog's keyboard navigation.
BOOL CDialog::PreTranslateMessage(MSG* msg) {
    if (CWnd::PreTranslateMessage(msg)) {
        return TRUE;
    }
    return ::IsDialogMessageA(m_hWnd, msg);
}

// The text is selected only for the Edit class; other controls just get focus.
void CDialog::GotoDlgCtrl(CWnd* control) {
    if (control && control->m_hWnd) {
        ::SetFocus(control->m_hWnd);
        char cls[16] = {};
        ::GetClassNameA(control->m_hWnd, cls, sizeof cls);
        if (std::string(cls) == "Edit") {
            ::SendMessageA(control->m_hWnd, EM_SETSEL, 0, -1);
        }
    }
}

// Moves focus as Tab would, by passing a made-up Tab keydown through IsDialogMessage.
void CDialog::NextDlgCtrl() const {
    MSG msg;
    msg.hwnd = ::GetFocus() ? ::GetFocus() : m_hWnd;
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_TAB;
    ::IsDialogMessageA(m_hWnd, &msg);
}

void CDialog::SetDefID(UINT id) { SendMessage(DM_SETDEFID, id); }
DWORD CDialog::GetDefID() const { return static_cast<DWORD>(SendMessage(DM_GETDEFID)); }

// The setup wizard's first pages: the welcome and the agreement.
#include "setup/wizard/setup_sheet.h"

#include <array>
#include "platform/text/format.h"
#include "platform/ui/window_api.h"
#include "platform/win/crt_files.h"
#include "setup/wizard/globals.h"
#include "sheet_support.h"

namespace Setup {

// Welcome.

BOOL CWelcomePage::OnSetActive() {
    // Only Next is offered and Back is hidden entirely; the sheet caption and welcome text both
    // come from the wizard title.
    SetButtons(this, PSWIZB_NEXT);
    ::ShowWindow(SheetItem(this, kBack), SW_HIDE);
    ::SetWindowTextW(GetParent()->m_hWnd, g_wizardTitle.c_str());
    std::u16string text =
        platform::text::Format(std::u16string_view(u"欢迎使用 %s ,单击 \"下一步\" 以开始"), g_wizardTitle);
    ::SetDlgItemTextW(m_hWnd, IDC_WELCOME_TEXT, text.c_str());
    return CPropertyPage::OnSetActive();
}

// Agreement.

BEGIN_MESSAGE_MAP(CBeginPage, CPropertyPage)
ON_WM_TIMER()
ON_BN_CLICKED(IDC_AGREE, OnAgree)
ON_BN_CLICKED(IDC_DISAGREE, OnDisagree)
END_MESSAGE_MAP()

BOOL CBeginPage::OnInitDialog() {
    // Disagree starts checked, so Next begins disabled until the user agrees; the sheet's Back,
    // Next and Finish captions are set here by control id.
    CPropertyPage::OnInitDialog();
    ::CheckRadioButton(m_hWnd, IDC_AGREE, IDC_DISAGREE, IDC_DISAGREE);
    HWND sheet = GetParent()->m_hWnd;
    ::SetDlgItemTextA(sheet, kBack, "上一步");
    ::SetDlgItemTextA(sheet, kNext, "下一步");
    ::SetDlgItemTextA(sheet, kFinish, "完成");
    // The file is read in pieces of up to 255 bytes and joined, so long lines come back whole; a
    // file that cannot be opened leaves the text empty.
    std::string text;
    if (platform::win::FILE* file = platform::win::_wfopen(g_agreementPath.c_str(), u"rb")) {
        std::array<char, 256> line{};
        while (platform::win::fgets(line.data(), static_cast<int>(line.size()), file))
            text += line.data();
        platform::win::fclose(file);
    }
    ::SetDlgItemTextA(m_hWnd, IDC_AGREEMENT_TEXT, text.c_str());
    return TRUE;
}

void CBeginPage::EnableNext(bool on) { ::EnableWindow(SheetItem(this, kNext), on ? TRUE : FALSE); }

BOOL CBeginPage::OnSetActive() {
    BOOL shown = CPropertyPage::OnSetActive();
    // Back is offered and shown only when g_useHeader is exactly 1.
    if (g_useHeader == 1) {
        SetButtons(this, PSWIZB_BACK | PSWIZB_NEXT);
        ::ShowWindow(SheetItem(this, kBack), SW_SHOW);
    } else {
        SetButtons(this, PSWIZB_NEXT);
        ::ShowWindow(SheetItem(this, kBack), SW_HIDE);
    }
    // The buttons are posted: the timer settles Next once they have arrived.
    EnableNext(::IsDlgButtonChecked(m_hWnd, IDC_AGREE) == BST_CHECKED);
    ::SetFocus(::GetDlgItem(m_hWnd, IDC_AGREE));
    ::SetWindowTextW(GetParent()->m_hWnd, g_wizardTitle.c_str());
    ::SetTimer(m_hWnd, kPageTimer, 50, nullptr);
    return shown;
}

// Stopping the timer here keeps it running only while this page is showing.
BOOL CBeginPage::OnKillActive() {
    ::KillTimer(m_hWnd, kPageTimer);
    return CPropertyPage::OnKillActive();
}

// Every 50 ms Next is re-enabled exactly while Disagree is unchecked, overriding whatever state
// the sheet's button updates left.
void CBeginPage::OnTimer(UINT_PTR) { EnableNext(::IsDlgButtonChecked(m_hWnd, IDC_DISAGREE) != BST_CHECKED); }
void CBeginPage::OnAgree() { EnableNext(::IsDlgButtonChecked(m_hWnd, IDC_AGREE) == BST_CHECKED); }
void CBeginPage::OnDisagree() { EnableNext(::IsDlgButtonChecked(m_hWnd, IDC_DISAGREE) != BST_CHECKED); }

}  // namespace Setup

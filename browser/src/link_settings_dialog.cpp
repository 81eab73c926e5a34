/*
 * A modal dialog that edits four groups of link settings (entity, point, line and region). Each
 * group has a redraw check box, a zoom scale and a flash count, and each number has an edit box
 * paired with a spin control. The kGroups table ties each group's control ids to a member pointer
 * into BrowserLinkSettings, so setup and data exchange share one loop. The dialog works on its own
 * copy, and EditLinkSettings writes that copy back only when the user presses OK.
 */
#include "browser/link_settings_dialog.h"

#include <string>

#include "browser/browser_resources.h"
#include "platform/ui/afx_controls.h"
#include "platform/ui/afx_data_exchange.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/dialog_manager.h"
#include "platform/ui/icons.h"

namespace {

// The controls of one kind of link, in a group box of its own.
struct LinkGroup {
    int check;
    int scaleEdit;
    int scaleSpin;
    int timesEdit;
    int timesSpin;
    // Selects which member of BrowserLinkSettings this group edits.
    LinkSettings BrowserLinkSettings::*settings;
};
constexpr LinkGroup kGroups[] = {
    {IDC_ENTITY_ZOOM, IDC_ENTITY_SCALE, IDC_ENTITY_SCALE_SPIN, IDC_ENTITY_FLASHES, IDC_ENTITY_FLASHES_SPIN,
     &BrowserLinkSettings::entity},
    {IDC_POINT_ZOOM, IDC_POINT_SCALE, IDC_POINT_SCALE_SPIN, IDC_POINT_FLASHES, IDC_POINT_FLASHES_SPIN,
     &BrowserLinkSettings::point},
    {IDC_LINE_ZOOM, IDC_LINE_SCALE, IDC_LINE_SCALE_SPIN, IDC_LINE_FLASHES, IDC_LINE_FLASHES_SPIN,
     &BrowserLinkSettings::line},
    {IDC_REGION_ZOOM, IDC_REGION_SCALE, IDC_REGION_SCALE_SPIN, IDC_REGION_FLASHES, IDC_REGION_FLASHES_SPIN,
     &BrowserLinkSettings::region},
};

}  // namespace

CInfoSettingsDialog::CInfoSettingsDialog(const BrowserLinkSettings& links, CWnd* parent)
    : CDialog(IDD_LINK_SETTINGS, parent), m_links(links) {}

CInfoSettingsDialog::~CInfoSettingsDialog() {
    // Only icons that SetUpIconButton actually loaded are non-null and destroyed.
    for (HICON icon : {m_okIcon, m_cancelIcon})
        if (icon != nullptr)
            DestroyIcon(icon);
}

// OK and Cancel look like the browser's own buttons: flat, with a 16 x 16 icon beside the caption.
void CInfoSettingsDialog::SetUpIconButton(CIconButton& button, int id, HICON& icon, UINT iconId) {
    // The button is subclassed only once; if subclassing fails, the button keeps its default look
    // and gets no icon.
    if (button.m_hWnd == nullptr && !button.SubclassDlgItem(id, this))
        return;
    button.SetUp();
    // The icon is loaded on the first call and reused after that.
    if (icon == nullptr)
        icon = static_cast<HICON>(
            LoadImage(BrowserResources(), MAKEINTRESOURCE(iconId), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
    button.SetIcons(icon, icon, 16, 16);
}

BOOL CInfoSettingsDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    SetUpIconButton(m_ok, IDOK, m_okIcon, IDI_OK);
    SetUpIconButton(m_cancel, IDCANCEL, m_cancelIcon, IDI_CANCEL);
    for (const LinkGroup& g : kGroups) {
        const LinkSettings& s = m_links.*g.settings;
        CSpinButtonCtrl scale;
        scale.Attach(GetDlgItem(g.scaleSpin)->m_hWnd);
        scale.SetBuddy(GetDlgItem(g.scaleEdit));
        scale.SetRange(kMinZoomScale, kMaxZoomScale);
        scale.SetPos(s.scale);
        // Detaching before the temporary goes out of scope leaves the spin window to the dialog.
        scale.Detach();
        CSpinButtonCtrl times;
        times.Attach(GetDlgItem(g.timesSpin)->m_hWnd);
        times.SetBuddy(GetDlgItem(g.timesEdit));
        times.SetRange(kMinFlashCount, kMaxFlashCount);
        times.SetPos(s.times);
        times.Detach();
    }
    // The arrows' positions are clamped to their ranges; the edits show the values as stored.
    UpdateData(FALSE);
    return TRUE;
}

void CInfoSettingsDialog::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    for (const LinkGroup& g : kGroups) {
        LinkSettings& s = m_links.*g.settings;
        // When saving, MFC rejects non-numeric text in the scale and flash edits, and the dialog
        // stays open.
        DDX_Check(dx, g.check, s.redraw);
        DDX_Text(dx, g.scaleEdit, s.scale);
        DDX_Text(dx, g.timesEdit, s.times);
    }
}

// Returns true and overwrites links only when the dialog closes with OK.
bool EditLinkSettings(BrowserLinkSettings& links, CWnd* parent) {
    CInfoSettingsDialog dialog(links, parent);
    if (dialog.DoModal() != IDOK)
        return false;
    links = dialog.Links();
    return true;
}

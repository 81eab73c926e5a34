/*
 * Implements a list control edited cell by cell, plus the two short-lived editors it places over a
 * cell. CGridListCtrl keeps a current column next to the list's selected row, moved by clicks and
 * the arrow keys. Double-click or Enter opens a CListComboCtrl if SetColumnChoices gave that
 * column a choice list, else a CListEditCtrl. Each editor is created with new, reports its result
 * as LVN_ENDLABELEDIT through SendEndLabelEdit when it loses focus, and deletes itself in
 * OnNcDestroy. DrawItem paints each row itself, with grid lines, grey read-only columns, a marked
 * current cell and text shortened by FitTextToWidth.
 */
#include "gisexchange/grid_list.h"

#include <algorithm>
#include <cstring>

#include "platform/text/gbk.h"
#include "platform/ui/messages.h"

namespace gisexchange {
namespace {

constexpr UINT kOwnerDrawListView = 102;
constexpr int kRowHeight = 16;
constexpr COLORREF kGridColour = RGB(182, 182, 202);
constexpr COLORREF kReadOnlyFill = RGB(230, 230, 230);
constexpr COLORREF kCurrentCellFill = RGB(252, 152, 150);

// The high bit of the key state is set while the key is held down.
bool CtrlDown() { return (GetKeyState(VK_CONTROL) & 0x8000) != 0; }

// Tells the list's parent how an edit of (row, column) ended; no text means the old one stays.
void SendEndLabelEdit(CWnd* list, UINT editorId, int row, int column, const char* text, LPARAM data) {
    if (list == nullptr || list->GetSafeHwnd() == nullptr)
        return;
    NMLVDISPINFO info;
    info.hdr.hwndFrom = list->GetSafeHwnd();
    info.hdr.idFrom = editorId;
    info.hdr.code = LVN_ENDLABELEDIT;
    info.item.mask = LVIF_TEXT;
    info.item.iItem = row;
    info.item.iSubItem = column;
    info.item.pszText = const_cast<LPSTR>(text);
    info.item.cchTextMax = text != nullptr ? static_cast<int>(std::strlen(text)) : 0;
    info.item.lParam = data;
    if (CWnd* parent = list->GetParent())
        parent->SendMessage(WM_NOTIFY, static_cast<WPARAM>(list->GetDlgCtrlID()), reinterpret_cast<LPARAM>(&info));
}

int TextWidth(CDC& dc, std::string_view text) {
    // Copied into a std::string because the view may not be terminated.
    return dc.GetTextExtent(std::string(text).c_str(), static_cast<int>(text.size())).cx;
}

}  // namespace

// Returns the text whole if it fits, else drops whole characters until offset, "..." and the rest
// fit. E.g. width 50, offset 4, 8 pixels a char, 9 for "...": "ABCDEFG" needs 60, and dropping to
// "ABCD" gives 45, so "ABCD..." is drawn. If nothing fits, only "..." is left.
std::string FitTextToWidth(std::string_view text, int width, int offset,
                           const std::function<int(std::string_view)>& measure) {
    if (text.empty() || measure(text) + offset < width)
        return std::string(text);
    const int ellipsis = measure("...");
    std::string kept(text);
    while (!kept.empty() && offset + ellipsis + measure(kept) >= width) {
        // Step back over the last whole character: a trail byte may look like a single-byte one.
        std::size_t last = 0;
        for (std::size_t at = 0; at < kept.size(); at += platform::text::GbkCharLength(kept, at))
            last = at;
        kept.resize(last);
    }
    return kept + "...";
}

// --- the edit box ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CListEditCtrl, CEdit)
ON_WM_CREATE()
ON_WM_KILLFOCUS()
ON_WM_CHAR()
ON_WM_NCDESTROY()
END_MESSAGE_MAP()

CListEditCtrl::CListEditCtrl(int row, int column, const char* text)
    : m_row(row), m_column(column), m_initial(text != nullptr ? text : "") {}

// Takes the list's font, shows the old cell text and takes focus so typing goes into the box at
// once.
int CListEditCtrl::OnCreate(LPCREATESTRUCT cs) {
    if (CEdit::OnCreate(cs) == -1)
        return -1;
    if (CWnd* list = GetParent())
        SetFont(list->GetFont());
    SetWindowText(m_initial);
    SetFocus();
    SetSel(0, 0);
    return 0;
}

void CListEditCtrl::OnChar(UINT ch, UINT repeat, UINT flags) {
    // Escape and Return only move focus back to the list; the commit or cancel then happens in
    // OnKillFocus.
    if (ch == VK_ESCAPE || ch == VK_RETURN) {
        if (ch == VK_ESCAPE)
            m_cancelled = true;
        if (CWnd* list = GetParent())
            list->SetFocus();
        return;
    }
    CEdit::OnChar(ch, repeat, flags);
    CWnd* list = GetParent();
    if (list == nullptr || m_hWnd == nullptr)
        return;
    CString text;
    GetWindowText(text);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(list->GetFont());
    // After each key the box widens to fit its text plus 5 pixels, but never past the right edge
    // of the list's client area.
    const int wanted = TextWidth(dc, static_cast<const char*>(text)) + 5;
    RECT box{}, client{};
    GetWindowRect(&box);
    list->ScreenToClient(&box);
    list->GetClientRect(&client);
    if (box.right - box.left < wanted) {
        const int right = std::min<int>(box.left + wanted, client.right);
        MoveWindow(box.left, box.top, right - box.left, box.bottom - box.top);
    }
}

// Losing focus ends every edit: the text is sent unless Escape cancelled it, then the window is
// destroyed.
void CListEditCtrl::OnKillFocus(CWnd* next) {
    CEdit::OnKillFocus(next);
    CString text;
    GetWindowText(text);
    SendEndLabelEdit(GetParent(), static_cast<UINT>(GetDlgCtrlID()), m_row, m_column,
                     m_cancelled ? nullptr : static_cast<const char*>(text), 0);
    DestroyWindow();
}

void CListEditCtrl::OnNcDestroy() {
    CEdit::OnNcDestroy();
    // Frees the object created with new in EditCurrentCell; nothing may touch it after this.
    delete this;
}

BOOL CListEditCtrl::PreTranslateMessage(MSG* msg) {
    return PreTranslateEditKeys(msg) ? TRUE : CEdit::PreTranslateMessage(msg);
}

// Return, Escape, Delete and Ctrl combinations are dispatched straight to the box, so the dialog's
// own keyboard handling never consumes them.
bool CListEditCtrl::PreTranslateEditKeys(MSG* msg) {
    if (msg == nullptr || msg->message != WM_KEYDOWN)
        return false;
    const WPARAM key = msg->wParam;
    if (key == VK_RETURN || key == VK_ESCAPE || key == VK_DELETE || CtrlDown()) {
        ::TranslateMessage(msg);
        ::DispatchMessageA(msg);
        return true;
    }
    return false;
}

// --- the drop-down list ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CListComboCtrl, CComboBox)
ON_WM_CREATE()
ON_WM_KILLFOCUS()
ON_WM_CHAR()
ON_WM_KEYDOWN()
ON_WM_NCDESTROY()
ON_CONTROL_REFLECT(CBN_CLOSEUP, OnCloseUp)
END_MESSAGE_MAP()

CListComboCtrl::CListComboCtrl(int row, int column, std::vector<std::string> choices)
    : m_row(row), m_column(column), m_choices(std::move(choices)) {}

// Fills the list from m_choices and sets the horizontal extent to the widest choice plus 6 pixels
// so long entries can be scrolled into view.
int CListComboCtrl::OnCreate(LPCREATESTRUCT cs) {
    if (CComboBox::OnCreate(cs) == -1)
        return -1;
    CWnd* list = GetParent();
    if (list != nullptr)
        SetFont(list->GetFont());
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(list != nullptr ? list->GetFont() : nullptr);
    int widest = 0;
    for (const std::string& choice : m_choices) {
        AddString(choice.c_str());
        widest = std::max(widest, TextWidth(dc, choice));
    }
    SetHorizontalExtent(static_cast<UINT>(widest + 6));
    SetFocus();
    return 0;
}

// Moving focus to the list triggers OnKillFocus, which commits unless m_cancelled is set.
void CListComboCtrl::Finish(bool cancel) {
    if (cancel)
        m_cancelled = true;
    if (CWnd* list = GetParent())
        list->SetFocus();
}

void CListComboCtrl::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    if (key == VK_RETURN || key == VK_ESCAPE) {
        Finish(key == VK_ESCAPE);
        return;
    }
    CComboBox::OnKeyDown(key, repeat, flags);
}

void CListComboCtrl::OnChar(UINT ch, UINT repeat, UINT flags) {
    // Return and Escape are already handled in OnKeyDown, so their characters are dropped here.
    if (ch == VK_RETURN || ch == VK_ESCAPE)
        return;
    CComboBox::OnChar(ch, repeat, flags);
}

// Closing the drop-down, by picking an entry or otherwise, ends the edit and keeps the current
// selection.
void CListComboCtrl::OnCloseUp() { Finish(false); }

void CListComboCtrl::OnKillFocus(CWnd* next) {
    CComboBox::OnKillFocus(next);
    // Sent once: the window goes away right after.
    if (m_row < 0)
        return;
    // The text and item data of the selected entry are sent; with nothing selected the cell keeps
    // its old text.
    const int selected = GetCurSel();
    if (selected >= 0 && !m_cancelled) {
        CString text;
        GetLBText(selected, text);
        SendEndLabelEdit(GetParent(), static_cast<UINT>(GetDlgCtrlID()), m_row, m_column,
                         static_cast<const char*>(text), static_cast<LPARAM>(GetItemData(selected)));
    }
    m_row = -1;
    // Posted rather than destroyed at once, so the window stays alive until this focus change has
    // finished.
    PostMessage(WM_CLOSE);
}

void CListComboCtrl::OnNcDestroy() {
    CComboBox::OnNcDestroy();
    delete this;
}

BOOL CListComboCtrl::PreTranslateMessage(MSG* msg) {
    // Return and Escape are dispatched straight to the combo box so its OnKeyDown, not the dialog,
    // handles them.
    if (msg != nullptr && msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
        ::TranslateMessage(msg);
        ::DispatchMessageA(msg);
        return TRUE;
    }
    return CComboBox::PreTranslateMessage(msg);
}

// --- the grid --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CGridListCtrl, CListCtrl)
ON_NOTIFY_REFLECT(LVN_ENDLABELEDIT, OnEndLabelEdit)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_MESSAGE(WM_SETFONT, OnSetFont)
ON_WM_MEASUREITEM_REFLECT()
END_MESSAGE_MAP()

CGridListCtrl::CGridListCtrl() = default;
CGridListCtrl::~CGridListCtrl() = default;

int CGridListCtrl::ColumnCount() const {
    CHeaderCtrl* header = GetHeaderCtrl();
    return header != nullptr ? header->GetItemCount() : 0;
}

// Columns must already exist, so this is called after InsertColumn; out-of-range columns are
// ignored.
void CGridListCtrl::SetColumnReadOnly(int column, int flag) {
    if (column >= 0 && column < ColumnCount())
        m_readOnly.emplace_back(column, flag);
}

int CGridListCtrl::IsColumnReadOnly(int column) const {
    // If a column was set more than once, the first entry recorded for it wins.
    for (const auto& [at, flag] : m_readOnly)
        if (at == column)
            return flag;
    return 0;
}

void CGridListCtrl::SetColumnChoices(int column, const char* choices) {
    if (column >= 0 && column < ColumnCount())
        m_choices.emplace_back(column, choices != nullptr ? choices : "");
}

// Splits the stored text at each ";", e.g. "A;B" gives A and B; an empty text yields one empty
// choice.
bool CGridListCtrl::GetColumnChoices(int column, std::vector<std::string>& out) const {
    for (const auto& [at, text] : m_choices) {
        if (at != column)
            continue;
        out.clear();
        std::size_t start = 0;
        for (;;) {
            // ";" is below 0x40, so it is never the trail byte of a double-byte character.
            const std::size_t end = text.find(';', start);
            out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        return true;
    }
    return false;
}

int CGridListCtrl::SelectedRow() const { return GetNextItem(-1, LVNI_SELECTED); }

void CGridListCtrl::RedrawRow(int row) {
    if (row >= 0) {
        RedrawItems(row, row);
        UpdateWindow();
    }
}

void CGridListCtrl::MoveCurrentColumn(int delta) {
    const int last = ColumnCount() - 1;
    // Keeps the column within 0 to the last column, e.g. with 3 columns a step right from 2 stays
    // at 2.
    m_currentColumn = std::clamp(m_currentColumn + delta, 0, std::max(last, 0));
    RedrawRow(SelectedRow());
}

void CGridListCtrl::OnLButtonDown(UINT, CPoint point) {
    SetFocus();
    LVHITTESTINFO hit;
    hit.pt = point;
    SubItemHitTest(&hit);
    if (hit.iItem >= 0) {
        // m_currentColumn holds the display position, looked up among at most 64 columns;
        // EditCurrentCell maps it back to a column index.
        int order[64] = {};
        const int count = std::min(ColumnCount(), 64);
        int position = hit.iSubItem;
        if (count > 0 && GetColumnOrderArray(order, count))
            for (int i = 0; i < count; ++i)
                if (order[i] == hit.iSubItem)
                    position = i;
        m_currentColumn = position;
    }
    // Lets the list do its own click handling, such as selection, before the row is repainted.
    Default();
    if (hit.iItem >= 0)
        RedrawRow(hit.iItem);
}

void CGridListCtrl::OnLButtonDblClk(UINT flags, CPoint point) {
    OnLButtonDown(flags, point);
    if (IsColumnReadOnly(m_currentColumn))
        return;
    RedrawRow(SelectedRow());
    EditCurrentCell();
}

BOOL CGridListCtrl::PreTranslateMessage(MSG* msg) {
    if (msg != nullptr && msg->message == WM_KEYDOWN && msg->hwnd == m_hWnd) {
        // Left and Right move the current cell instead of scrolling, and Return opens the editor
        // for it.
        switch (msg->wParam) {
            case VK_LEFT:
                MoveCurrentColumn(-1);
                return TRUE;
            case VK_RIGHT:
                MoveCurrentColumn(1);
                return TRUE;
            case VK_RETURN:
                EditCurrentCell();
                return TRUE;
            default:
                break;
        }
    }
    return CListCtrl::PreTranslateMessage(msg);
}

// Scrolls so the row and the cell's left edge are visible, and caps the width at the client's
// right edge.
RECT CGridListCtrl::CellPlacement(int row, int column, int height) {
    EnsureVisible(row, FALSE);
    CRect cell;
    GetSubItemRect(row, column, LVIR_BOUNDS, cell);
    RECT client{};
    GetClientRect(&client);
    if (cell.left < client.left || cell.left > client.right) {
        Scroll(CSize(cell.left, 0));
        GetSubItemRect(row, column, LVIR_BOUNDS, cell);
    }
    const int width = std::min<int>(GetColumnWidth(column), client.right - cell.left);
    return RECT{cell.left, cell.top, cell.left + std::max(width, 0), cell.top + height};
}

void CGridListCtrl::EditCurrentCell() {
    const int row = SelectedRow();
    if (row < 0 || IsColumnReadOnly(m_currentColumn))
        return;
    CHeaderCtrl* header = GetHeaderCtrl();
    // Converts the stored display position to the column index that item text and rectangles use.
    const int column = header != nullptr ? header->OrderToIndex(m_currentColumn) : m_currentColumn;
    CString text = GetItemText(row, column);

    std::vector<std::string> choices;
    if (GetColumnChoices(column, choices)) {
        RECT cell{};
        GetSubItemRect(row, column, LVIR_BOUNDS, *reinterpret_cast<CRect*>(&cell));
        const int rowHeight = cell.bottom - cell.top > 0 ? cell.bottom - cell.top : kRowHeight;
        // The combo box's height includes its drop-down list, so 11 row heights give the list room
        // below the cell.
        const RECT place = CellPlacement(row, column, rowHeight * 11);
        auto* combo = new CListComboCtrl(row, column, std::move(choices));
        if (!combo->Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_DISABLENOSCROLL, place, this, kCellComboId)) {
            delete combo;
            return;
        }
        combo->ShowDropDown(TRUE);
        // Preselects the choice equal to the cell's current text, if there is one.
        const int match = combo->FindStringExact(-1, text);
        if (match >= 0)
            combo->SetCurSel(match);
        return;
    }

    auto* edit = new CListEditCtrl(row, column, text);
    RECT place{};
    UINT id = kCellEditId;
    DWORD style = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
    // Column 0 is edited over the item label without a border; other columns get a border and the
    // column's alignment.
    if (column == 0) {
        CRect label;
        GetItemRect(row, &label, LVIR_LABEL);
        place = label;
        id = kLabelEditId;
    } else {
        CRect cell;
        GetSubItemRect(row, column, LVIR_BOUNDS, cell);
        place = CellPlacement(row, column, cell.bottom - cell.top);
        style |= WS_BORDER;
        LVCOLUMNA info;
        info.mask = LVCF_FMT;
        GetColumn(column, &info);
        if ((info.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT)
            style |= ES_RIGHT;
        else if ((info.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER)
            style |= ES_CENTER;
    }
    if (!edit->Create(style, place, this, id))
        delete edit;
}

void CGridListCtrl::OnEndLabelEdit(NMHDR* header, LRESULT* result) {
    *result = 0;
    const auto* info = reinterpret_cast<const NMLVDISPINFO*>(header);
    const int count = GetItemCount();
    // A null text means the edit was cancelled, and an out-of-range row is ignored.
    if (info->item.pszText == nullptr || info->item.iItem < 0 || info->item.iItem >= count)
        return;
    const std::string text = info->item.pszText;
    SetItemText(info->item.iItem, info->item.iSubItem, text.c_str());
    // The new text is also written to the same column of every selected row, so one edit fills
    // many rows.
    for (int row = GetNextItem(-1, LVNI_SELECTED); row >= 0; row = GetNextItem(row, LVNI_SELECTED))
        SetItemText(row, info->item.iSubItem, text.c_str());
}

void CGridListCtrl::OnHScroll(UINT code, UINT pos, CWnd* bar) {
    // Taking focus first makes any open editor commit and close before the cell under it moves.
    SetFocus();
    CListCtrl::OnHScroll(code, pos, bar);
}

void CGridListCtrl::OnVScroll(UINT code, UINT pos, CWnd* bar) {
    SetFocus();
    CListCtrl::OnVScroll(code, pos, bar);
}

LRESULT CGridListCtrl::OnSetFont(WPARAM, LPARAM) {
    const LRESULT answer = Default();
    // The rows are measured again only when the list believes its size changed.
    RECT box{};
    GetWindowRect(&box);
    WINDOWPOS pos{};
    pos.hwnd = m_hWnd;
    pos.cx = box.right - box.left;
    pos.cy = box.bottom - box.top;
    pos.flags = 0x216;
    SendMessage(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    return answer;
}

// Every row gets the same fixed height.
void CGridListCtrl::MeasureItem(MEASUREITEMSTRUCT* measure) { measure->itemHeight = kRowHeight; }

void CGridListCtrl::DrawItem(LPDRAWITEMSTRUCT item) {
    // Only full redraws for the list's owner-draw type are painted here; other requests are
    // ignored.
    if (item == nullptr || item->CtlType != kOwnerDrawListView || (item->itemAction & ODA_DRAWENTIRE) == 0)
        return;
    CDC* dc = CDC::FromHandle(item->hDC);
    if (dc == nullptr)
        return;
    const int row = static_cast<int>(item->itemID);
    const bool selected = (GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
    const COLORREF back =
        selected ? GetSysColor(COLOR_HIGHLIGHT) : (m_customBackground ? m_background : GetSysColor(COLOR_WINDOW));
    dc->SetTextColor(selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT));
    dc->SetBkColor(back);
    dc->SelectObject(GetFont());
    const RECT whole = item->rcItem;
    dc->FillSolidRect(&whole, back);
    auto measure = [dc](std::string_view text) { return TextWidth(*dc, text); };
    auto line = [dc](int left, int top, int right, int bottom) {
        RECT r{left, top, right, bottom};
        dc->FillSolidRect(&r, kGridColour);
    };

    CRect label;
    GetItemRect(row, &label, LVIR_LABEL);
    label.top = whole.top;
    label.bottom = whole.bottom;
    if (!selected && IsColumnReadOnly(0))
        dc->FillSolidRect(&label, kReadOnlyFill);
    line(whole.left, whole.bottom - 1, whole.right, whole.bottom);
    // The current cell is drawn only in the selected row, over its normal fill.
    if (selected && m_currentColumn == 0) {
        dc->FillSolidRect(&label, kCurrentCellFill);
        dc->DrawFocusRect(&label);
    }
    {
        const std::string text =
            FitTextToWidth(static_cast<const char*>(GetItemText(row, 0)), label.Width(), 4, measure);
        RECT inset{label.left + 2, label.top, label.right - 2, label.bottom};
        dc->DrawText(text.c_str(), -1, &inset, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }

    // Cell edges after column 0 are found by adding up the widths of the following columns.
    int right = whole.left + GetColumnWidth(0);
    const int columns = ColumnCount();
    for (int column = 1; column < columns; ++column) {
        LVCOLUMNA info;
        info.mask = LVCF_FMT | LVCF_WIDTH;
        if (!GetColumn(column, &info))
            break;
        RECT cell{right, whole.top, right + info.cx, whole.bottom};
        right = cell.right;
        if (!selected && IsColumnReadOnly(column))
            dc->FillSolidRect(&cell, kReadOnlyFill);
        if (selected && m_currentColumn == column) {
            dc->FillSolidRect(&cell, kCurrentCellFill);
            dc->DrawFocusRect(&cell);
        }
        const std::string full = static_cast<const char*>(GetItemText(row, column));
        const std::string text = FitTextToWidth(full, info.cx, 6, measure);
        UINT format = DT_LEFT;
        // The column's alignment is used only when the text was not shortened; shortened text is
        // left-aligned.
        if (text == full) {
            if ((info.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT)
                format = 0x0002;  // DT_RIGHT
            else if ((info.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER)
                format = DT_CENTER;
        }
        RECT inset{cell.left + 3, cell.top, cell.right - 3, cell.bottom};
        dc->DrawText(text.c_str(), -1, &inset, format | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        line(cell.right - 1, cell.top, cell.right, cell.bottom);
    }
    // Closes the grid with a line at the right edge of the last column.
    line(right, whole.top, right + 1, whole.bottom);
}

}  // namespace gisexchange

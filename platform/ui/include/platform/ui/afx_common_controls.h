// The framework's classes of the common controls (rich edit, tabs, header, list view, spin
// button, progress bar, tree view, tool tips): thin objects over the controls' messages.
#pragma once

#include <cstring>
#include <memory>

#include "platform/ui/afx_wnd.h"
#include "platform/ui/common_controls.h"

// Wraps a rich edit window. Each method sends one message with narrow text and passes the
// control's result back unchanged.
class CRichEditCtrl : public CWnd {
public:
    // EM_EXSETSEL takes a CHARRANGE rather than two WPARAM/LPARAM positions, so long positions are
    // kept. Start 0 with end -1 selects all text.
    void SetSel(long start, long end) {
        CHARRANGE range{static_cast<LONG>(start), static_cast<LONG>(end)};
        SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    }
    void SetSel(CHARRANGE& range) { SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range)); }
    void GetSel(long& start, long& end) const {
        CHARRANGE range;
        SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
        start = range.cpMin;
        end = range.cpMax;
    }
    void GetSel(CHARRANGE& range) const { SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range)); }
    // canUndo goes in wParam. When nonzero, the control adds the replacement to its undo stack.
    void ReplaceSel(LPCSTR text, BOOL canUndo = FALSE) {
        SendMessage(EM_REPLACESEL, static_cast<WPARAM>(canUndo), reinterpret_cast<LPARAM>(text));
    }
    // The buffer is sized from the selection range plus one for the terminator. ReleaseBuffer
    // without a length then finds the end at the null the control writes.
    CString GetSelText() const {
        CHARRANGE range;
        GetSel(range);
        CString text;
        char* buffer = text.GetBufferSetLength(range.cpMax - range.cpMin + 1);
        SendMessage(EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(buffer));
        text.ReleaseBuffer();
        return text;
    }
    long GetTextLength() const { return static_cast<long>(SendMessage(WM_GETTEXTLENGTH)); }
    DWORD SetEventMask(DWORD mask) {
        return static_cast<DWORD>(SendMessage(EM_SETEVENTMASK, 0, static_cast<LPARAM>(mask)));
    }
    DWORD GetEventMask() const { return static_cast<DWORD>(SendMessage(EM_GETEVENTMASK)); }
    // A nonzero systemColor makes the control use the system background and ignore color. The
    // previous background color is returned.
    COLORREF SetBackgroundColor(BOOL systemColor, COLORREF color) {
        return static_cast<COLORREF>(
            SendMessage(EM_SETBKGNDCOLOR, static_cast<WPARAM>(systemColor), static_cast<LPARAM>(color)));
    }
    // SCF_DEFAULT sets the format for new text. SetSelectionCharFormat below sends SCF_SELECTION,
    // which sets the format of the selected text.
    BOOL SetDefaultCharFormat(CHARFORMAT& format) {
        return static_cast<BOOL>(SendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format)));
    }
    DWORD GetDefaultCharFormat(CHARFORMAT& format) const {
        return static_cast<DWORD>(SendMessage(EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format)));
    }
    BOOL SetSelectionCharFormat(CHARFORMAT& format) {
        return static_cast<BOOL>(SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format)));
    }
    int GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
    // Line -1 asks for the line that holds the caret. The result is that line's first character
    // index.
    int LineIndex(int line = -1) const {
        return static_cast<int>(SendMessage(EM_LINEINDEX, static_cast<WPARAM>(line)));
    }
    long LineFromChar(long pos) const { return static_cast<long>(SendMessage(EM_EXLINEFROMCHAR, 0, pos)); }
    // The argument is a character index, not a line number. The control returns the length of the
    // line that contains it.
    int LineLength(int pos = -1) const {
        return static_cast<int>(SendMessage(EM_LINELENGTH, static_cast<WPARAM>(pos)));
    }
    // The message takes horizontal characters in wParam and lines in lParam, the reverse of this
    // method's argument order.
    void LineScroll(int lines, int chars = 0) { SendMessage(EM_LINESCROLL, static_cast<WPARAM>(chars), lines); }
    int GetFirstVisibleLine() const { return static_cast<int>(SendMessage(EM_GETFIRSTVISIBLELINE)); }
    BOOL SetReadOnly(BOOL readOnly = TRUE) {
        return static_cast<BOOL>(SendMessage(EM_SETREADONLY, static_cast<WPARAM>(readOnly)));
    }
    // A negative range is clamped to an empty buffer. The two extra bytes hold the terminator.
    // ReleaseBuffer uses the count the control reports as copied.
    long GetTextRange(long first, long last, CString& text) const {
        TEXTRANGEA range;
        range.chrg = CHARRANGE{static_cast<LONG>(first), static_cast<LONG>(last)};
        char* buffer = text.GetBufferSetLength(static_cast<int>(std::max(last - first, 0L)) + 2);
        range.lpstrText = buffer;
        long n = static_cast<long>(SendMessage(EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range)));
        text.ReleaseBuffer(static_cast<int>(n));
        return n;
    }
};

// Wraps a tab control, using the ANSI item messages for text.
class CTabCtrl : public CWnd {
public:
    // Only the text is set (TCIF_TEXT). The new tab's index is returned, or -1 on failure.
    LONG InsertItem(int index, LPCSTR text) {
        TCITEMA item;
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<LPSTR>(text);
        return static_cast<LONG>(
            SendMessage(TCM_INSERTITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
    }
    LONG InsertItem(int index, TCITEMA* item) {
        return static_cast<LONG>(
            SendMessage(TCM_INSERTITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
    }
    BOOL DeleteItem(int index) { return static_cast<BOOL>(SendMessage(TCM_DELETEITEM, static_cast<WPARAM>(index))); }
    BOOL DeleteAllItems() { return static_cast<BOOL>(SendMessage(TCM_DELETEALLITEMS)); }
    int GetItemCount() const { return static_cast<int>(SendMessage(TCM_GETITEMCOUNT)); }
    // Returns -1 when no tab is selected.
    int GetCurSel() const { return static_cast<int>(SendMessage(TCM_GETCURSEL)); }
    int SetCurSel(int index) { return static_cast<int>(SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(index))); }
    void SetCurFocus(int index) { SendMessage(TCM_SETCURFOCUS, static_cast<WPARAM>(index)); }
    int GetCurFocus() const { return static_cast<int>(SendMessage(TCM_GETCURFOCUS)); }
    BOOL GetItem(int index, TCITEMA* item) const {
        return static_cast<BOOL>(SendMessage(TCM_GETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
    }
    BOOL SetItem(int index, TCITEMA* item) {
        return static_cast<BOOL>(SendMessage(TCM_SETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
    }
    BOOL GetItemRect(int index, LPRECT rect) const {
        return static_cast<BOOL>(
            SendMessage(TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
    }
    int HitTest(TCHITTESTINFO* info) const {
        return static_cast<int>(SendMessage(TCM_HITTEST, 0, reinterpret_cast<LPARAM>(info)));
    }
};

// Exposes a few header messages over a window handle. A list view's header is reached through
// CListCtrl::GetHeaderCtrl.
class CHeaderCtrl : public CWnd {
public:
    int GetItemCount() const { return static_cast<int>(SendMessage(0x1200)); }
    BOOL GetItemRect(int index, LPRECT rect) const {
        return static_cast<BOOL>(SendMessage(0x1207, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
    }
    int OrderToIndex(int order) const { return static_cast<int>(SendMessage(0x120F, static_cast<WPARAM>(order))); }
    // count goes in wParam, and order must have room for that many ints.
    BOOL GetOrderArray(int* order, int count) const {
        return static_cast<BOOL>(SendMessage(0x1211, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(order)));
    }
};

// Wraps a list view with ANSI text. It holds one borrowed header object and routes reflected
// owner-draw messages to DrawItem.
class CListCtrl : public CWnd {
public:
    ~CListCtrl() override {
        if (header_) {
            // Clearing the handle before header_ is destroyed leaves the CHeaderCtrl released with
            // this object holding no window.
            header_->m_hWnd = nullptr;  // the header belongs to the list window, not to this object
        }
    }
    // Width and sub-item are added to the mask only when non-negative, so the defaults of -1 leave
    // them to the control. InsertColumn(0, "名称") sends only LVCF_TEXT and LVCF_FMT.
    int InsertColumn(int index, LPCSTR heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1) {
        LVCOLUMNA column;
        column.mask = LVCF_TEXT | LVCF_FMT;
        column.pszText = const_cast<LPSTR>(heading);
        column.fmt = format;
        if (width >= 0) {
            column.mask |= LVCF_WIDTH;
            column.cx = width;
        }
        if (subItem >= 0) {
            column.mask |= LVCF_SUBITEM;
            column.iSubItem = subItem;
        }
        return static_cast<int>(
            SendMessage(LVM_INSERTCOLUMNA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column)));
    }
    BOOL DeleteColumn(int index) {
        return static_cast<BOOL>(SendMessage(LVM_DELETECOLUMN, static_cast<WPARAM>(index)));
    }
    BOOL GetColumn(int index, LVCOLUMNA* column) const {
        return static_cast<BOOL>(
            SendMessage(LVM_GETCOLUMNA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(column)));
    }
    int GetColumnWidth(int index) const {
        return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(index)));
    }
    BOOL SetColumnWidth(int index, int width) {
        // The width travels in the low word of lParam.
        return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(index), MAKELPARAM(width, 0)));
    }
    // Builds the CHeaderCtrl once, on the first call, which is why header_ is mutable. The handle
    // is re-read on every call so it follows the current list window. Null comes back when the
    // list reports no header, and the object stays owned by this list.
    CHeaderCtrl* GetHeaderCtrl() const {
        if (!header_) {
            header_ = std::make_unique<CHeaderCtrl>();
        }
        header_->m_hWnd = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
        return header_->m_hWnd ? header_.get() : nullptr;
    }
    // order must hold count ints, and count goes in wParam as the control expects.
    BOOL GetColumnOrderArray(int* order, int count = -1) const {
        return static_cast<BOOL>(
            SendMessage(LVM_GETCOLUMNORDERARRAY, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(order)));
    }
    // Sets text only (LVIF_TEXT) at the given position. The new item's index is returned, or -1.
    int InsertItem(int index, LPCSTR text) {
        LVITEMA item;
        item.mask = LVIF_TEXT;
        item.iItem = index;
        item.pszText = const_cast<LPSTR>(text);
        return InsertItem(&item);
    }
    int InsertItem(const LVITEMA* item) {
        return static_cast<int>(SendMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(item)));
    }
    BOOL SetItem(const LVITEMA* item) {
        return static_cast<BOOL>(SendMessage(LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(item)));
    }
    BOOL GetItem(LVITEMA* item) const {
        return static_cast<BOOL>(SendMessage(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(item)));
    }
    // The item index travels in wParam. The message reads only the sub-item and text from the
    // structure.
    BOOL SetItemText(int index, int subItem, LPCSTR text) {
        LVITEMA item;
        item.iSubItem = subItem;
        item.pszText = const_cast<LPSTR>(text);
        return static_cast<BOOL>(
            SendMessage(LVM_SETITEMTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
    }
    // Copies at most size characters including the terminator. The number of characters copied is
    // returned.
    int GetItemText(int index, int subItem, LPSTR buffer, int size) const {
        LVITEMA item;
        item.iSubItem = subItem;
        item.pszText = buffer;
        item.cchTextMax = size;
        return static_cast<int>(
            SendMessage(LVM_GETITEMTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
    }
    CString GetItemText(int index, int subItem) const {
        // Grows the buffer until the whole text fits.
        for (int size = 256;; size *= 4) {
            CString text;
            int n = GetItemText(index, subItem, text.GetBufferSetLength(size), size);
            text.ReleaseBuffer(n);
            if (n < size - 2) {
                return text;
            }
        }
    }
    BOOL DeleteItem(int index) { return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(index))); }
    BOOL DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
    int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
    // An index of -1 applies the state to every item. Only the bits set in mask change.
    BOOL SetItemState(int index, UINT state, UINT mask) {
        LVITEMA item;
        item.state = state;
        item.stateMask = mask;
        return static_cast<BOOL>(
            SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
    }
    UINT GetItemState(int index, UINT mask) const {
        return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(index), static_cast<LPARAM>(mask)));
    }
    int GetNextItem(int index, int flags) const {
        return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(index), MAKELPARAM(flags, 0)));
    }
    UINT GetSelectedCount() const { return static_cast<UINT>(SendMessage(LVM_GETSELECTEDCOUNT)); }
    DWORD SetExtendedStyle(DWORD style) {
        return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(style)));
    }
    DWORD GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
    // The state image index sits in bits 12–15. Index 1 (unchecked) gives 0 after subtracting one,
    // and index 2 (checked) gives 1.
    BOOL GetCheck(int index) const { return ((GetItemState(index, LVIS_STATEIMAGEMASK) >> 12) - 1) > 0; }
    // State image 2 shows a ticked box and 1 an empty one. The change covers only the state image
    // bits.
    BOOL SetCheck(int index, BOOL check = TRUE) {
        return SetItemState(index, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), LVIS_STATEIMAGEMASK);
    }
    // Requests only LVIF_PARAM and returns the item's lParam as the caller's data.
    DWORD_PTR GetItemData(int index) const {
        LVITEMA item;
        item.mask = LVIF_PARAM;
        item.iItem = index;
        GetItem(&item);
        return static_cast<DWORD_PTR>(item.lParam);
    }
    BOOL SetItemData(int index, DWORD_PTR data) {
        LVITEMA item;
        item.mask = LVIF_PARAM;
        item.iItem = index;
        item.lParam = static_cast<LPARAM>(data);
        return SetItem(&item);
    }
    // The control reads the requested portion (bounds, icon, label) from rect->left on input, so
    // the code is stored there before sending.
    BOOL GetItemRect(int index, LPRECT rect, UINT code) const {
        rect->left = static_cast<LONG>(code);
        return static_cast<BOOL>(
            SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
    }
    // On input, top carries the sub-item and left the portion code. On output, the control fills
    // the whole rectangle.
    BOOL GetSubItemRect(int index, int subItem, int code, CRect& rect) const {
        rect.top = subItem;
        rect.left = code;
        return static_cast<BOOL>(
            SendMessage(LVM_GETSUBITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect)));
    }
    int HitTest(LVHITTESTINFO* info) const {
        return static_cast<int>(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(info)));
    }
    // Returns the item under the point, or -1. The hit flags are copied out only when flags is
    // given.
    int HitTest(CPoint point, UINT* flags = nullptr) const {
        LVHITTESTINFO info;
        info.pt = point;
        int index = HitTest(&info);
        if (flags) {
            *flags = info.flags;
        }
        return index;
    }
    int SubItemHitTest(LVHITTESTINFO* info) {
        return static_cast<int>(SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(info)));
    }
    BOOL EnsureVisible(int index, BOOL partialOk) {
        return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), partialOk));
    }
    // The horizontal amount goes in wParam and the vertical amount in lParam.
    BOOL Scroll(CSize size) {
        return static_cast<BOOL>(SendMessage(LVM_SCROLL, static_cast<WPARAM>(size.cx), size.cy));
    }
    int GetTopIndex() const { return static_cast<int>(SendMessage(LVM_GETTOPINDEX)); }
    int GetCountPerPage() const { return static_cast<int>(SendMessage(LVM_GETCOUNTPERPAGE)); }
    BOOL RedrawItems(int first, int last) {
        return static_cast<BOOL>(SendMessage(LVM_REDRAWITEMS, static_cast<WPARAM>(first), last));
    }
    virtual void DrawItem(LPDRAWITEMSTRUCT) {}
    // A reflected WM_DRAWITEM is handled here with result TRUE. DrawItem does nothing by default,
    // so an owner-drawn list overrides it. All other messages go to CWnd.
    BOOL OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        if (msg == WM_DRAWITEM) {
            DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
            if (result) {
                *result = TRUE;
            }
            return TRUE;
        }
        return CWnd::OnChildNotify(msg, wParam, lParam, result);
    }

private:
    mutable std::unique_ptr<CHeaderCtrl> header_;
};

class CSpinButtonCtrl : public CWnd {
public:
    // Returns the previous buddy, looked up from its handle. A null buddy sends a null handle.
    CWnd* SetBuddy(CWnd* buddy) {
        return CWnd::FromHandle(reinterpret_cast<HWND>(
            SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy ? buddy->m_hWnd : nullptr))));
    }
    CWnd* GetBuddy() const { return CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(UDM_GETBUDDY))); }
    // UDM_SETRANGE takes the maximum in the low word and the minimum in the high word, so upper is
    // given first.
    void SetRange(short lower, short upper) { SendMessage(UDM_SETRANGE, 0, MAKELPARAM(upper, lower)); }
    void SetRange32(int lower, int upper) { SendMessage(UDM_SETRANGE32, static_cast<WPARAM>(lower), upper); }
    void GetRange(int& lower, int& upper) const {
        SendMessage(UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
    }
    // The 16-bit message returns the previous position in the low word. Casting through short
    // keeps its sign, so 0xFFFB comes back as -5.
    int SetPos(int pos) { return static_cast<short>(LOWORD(SendMessage(UDM_SETPOS, 0, MAKELPARAM(pos, 0)))); }
    int GetPos() const { return static_cast<int>(SendMessage(UDM_GETPOS)); }
    int SetPos32(int pos) { return static_cast<int>(SendMessage(UDM_SETPOS32, 0, pos)); }
    // error may be null. Otherwise the control sets it nonzero when the position cannot be read.
    int GetPos32(BOOL* error = nullptr) const {
        return static_cast<int>(SendMessage(UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(error)));
    }
};

class CProgressCtrl : public CWnd {
public:
    // Unlike the spin button, PBM_SETRANGE takes the lower bound in the low word and the upper
    // bound in the high word.
    void SetRange(short lower, short upper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(lower, upper)); }
    void SetRange32(int lower, int upper) { SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(lower), upper); }
    // PBM_GETRANGE fills both bounds into the PBRANGE. The return value is ignored.
    void GetRange(int& lower, int& upper) const {
        PBRANGE range;
        SendMessage(PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
        lower = range.iLow;
        upper = range.iHigh;
    }
    // SetPos, OffsetPos, SetStep and StepIt each return the previous value. StepIt advances by the
    // increment last set with SetStep.
    int SetPos(int pos) { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(pos))); }
    int GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }
    int OffsetPos(int delta) { return static_cast<int>(SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(delta))); }
    int SetStep(int step) { return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(step))); }
    int StepIt() { return static_cast<int>(SendMessage(PBM_STEPIT)); }
};

// Wraps a tree view with ANSI text. Navigation helpers are all GetNextItem with a fixed relation
// code.
class CTreeCtrl : public CWnd {
public:
    HTREEITEM InsertItem(const TVINSERTSTRUCTA* insert) {
        return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(insert)));
    }
    // By default the item is appended as the last child of the root.
    HTREEITEM InsertItem(LPCSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST) {
        TVINSERTSTRUCTA insert;
        insert.hParent = parent;
        insert.hInsertAfter = after;
        insert.item.mask = TVIF_TEXT;
        insert.item.pszText = const_cast<LPSTR>(text);
        return InsertItem(&insert);
    }
    BOOL DeleteItem(HTREEITEM item) {
        return static_cast<BOOL>(SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item)));
    }
    // Deleting TVI_ROOT removes every item.
    BOOL DeleteAllItems() { return DeleteItem(TVI_ROOT); }
    UINT GetCount() const { return static_cast<UINT>(SendMessage(TVM_GETCOUNT)); }
    HTREEITEM GetNextItem(HTREEITEM item, UINT code) const {
        return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
    }
    HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
    HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
    HTREEITEM GetPrevSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUS); }
    HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
    HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
    // Asks for the first child, so only items actually inserted count, not a child flag set on the
    // item.
    BOOL ItemHasChildren(HTREEITEM item) const { return GetChildItem(item) != nullptr; }
    BOOL SelectItem(HTREEITEM item) {
        return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)));
    }
    BOOL Expand(HTREEITEM item, UINT code) {
        return static_cast<BOOL>(SendMessage(TVM_EXPAND, code, reinterpret_cast<LPARAM>(item)));
    }
    BOOL GetItem(TVITEMA* item) const {
        return static_cast<BOOL>(SendMessage(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(item)));
    }
    BOOL SetItem(TVITEMA* item) {
        return static_cast<BOOL>(SendMessage(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(item)));
    }
    // The text is cut to the 1024-byte buffer. Zero-initialising it makes a failed lookup give an
    // empty string.
    CString GetItemText(HTREEITEM handle) const {
        char buffer[1024] = {};
        TVITEMA item;
        item.mask = TVIF_TEXT | TVIF_HANDLE;
        item.hItem = handle;
        item.pszText = buffer;
        item.cchTextMax = sizeof buffer;
        GetItem(&item);
        return CString(buffer);
    }
    BOOL SetItemText(HTREEITEM handle, LPCSTR text) {
        TVITEMA item;
        item.mask = TVIF_TEXT | TVIF_HANDLE;
        item.hItem = handle;
        item.pszText = const_cast<LPSTR>(text);
        return SetItem(&item);
    }
    DWORD_PTR GetItemData(HTREEITEM handle) const {
        TVITEMA item;
        item.mask = TVIF_PARAM | TVIF_HANDLE;
        item.hItem = handle;
        GetItem(&item);
        return static_cast<DWORD_PTR>(item.lParam);
    }
    BOOL SetItemData(HTREEITEM handle, DWORD_PTR data) {
        TVITEMA item;
        item.mask = TVIF_PARAM | TVIF_HANDLE;
        item.hItem = handle;
        item.lParam = static_cast<LPARAM>(data);
        return SetItem(&item);
    }
    UINT GetItemState(HTREEITEM handle, UINT mask) const {
        return static_cast<UINT>(
            SendMessage(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(handle), static_cast<LPARAM>(mask)));
    }
    // State image index 2 means checked. Any other index, including 0, reads as unchecked.
    BOOL GetCheck(HTREEITEM handle) const { return (GetItemState(handle, TVIS_STATEIMAGEMASK) >> 12) == 2; }
    // Writes only the state image bits, using image 2 for checked and 1 for unchecked.
    BOOL SetCheck(HTREEITEM handle, BOOL check = TRUE) {
        TVITEMA item;
        item.mask = TVIF_STATE | TVIF_HANDLE;
        item.hItem = handle;
        item.stateMask = TVIS_STATEIMAGEMASK;
        item.state = INDEXTOSTATEIMAGEMASK(check ? 2 : 1);
        return SetItem(&item);
    }
    HTREEITEM HitTest(CPoint point, UINT* flags = nullptr) const {
        TVHITTESTINFO info;
        info.pt = point;
        auto item = reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
        if (flags) {
            *flags = info.flags;
        }
        return item;
    }
};

class CToolTipCtrl : public CWnd {
public:
    BOOL Create(CWnd* parent, DWORD style = 0) {
        // Creates a popup tool tip window with no title, owned by parent, at an empty rectangle.
        return CreateEx(0, TOOLTIPS_CLASSA, "", style | WS_POPUP, RECT{}, parent, 0);
    }
    BOOL AddTool(CWnd* wnd, LPCSTR text, LPCRECT = nullptr, UINT_PTR = 0) {
        TOOLINFOA info;
        // TTF_IDISHWND makes uId the tool window's handle and hwnd its parent. TTF_SUBCLASS lets
        // the tool tip watch that window's mouse messages itself, so RelayEvent is not needed for
        // it. The rectangle and id arguments are not used.
        info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        info.hwnd = wnd ? ::GetParent(wnd->m_hWnd) : nullptr;
        info.uId = reinterpret_cast<UINT_PTR>(wnd ? wnd->m_hWnd : nullptr);
        info.lpszText = const_cast<LPSTR>(text);
        return static_cast<BOOL>(SendMessage(TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info)));
    }
    void DelTool(CWnd* wnd) {
        TOOLINFOA info;
        // The tool is identified by the same parent and handle pair that AddTool registers.
        info.hwnd = wnd ? ::GetParent(wnd->m_hWnd) : nullptr;
        info.uId = reinterpret_cast<UINT_PTR>(wnd ? wnd->m_hWnd : nullptr);
        SendMessage(TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&info));
    }
    void GetText(CString& text, CWnd* wnd) const {
        char buffer[256] = {};
        TOOLINFOA info;
        info.hwnd = wnd ? ::GetParent(wnd->m_hWnd) : nullptr;
        info.uId = reinterpret_cast<UINT_PTR>(wnd ? wnd->m_hWnd : nullptr);
        info.lpszText = buffer;
        // wParam gives the buffer size, so the copied text is limited to the zeroed 256-byte
        // buffer.
        SendMessage(TTM_GETTEXTA, sizeof buffer, reinterpret_cast<LPARAM>(&info));
        text = buffer;
    }
    void Activate(BOOL activate) { SendMessage(TTM_ACTIVATE, static_cast<WPARAM>(activate)); }
    // Forwards a mouse message for tools that were not added with TTF_SUBCLASS.
    void RelayEvent(LPMSG msg) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg)); }
    int GetToolCount() const { return static_cast<int>(SendMessage(TTM_GETTOOLCOUNT)); }
};

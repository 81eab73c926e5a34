// List views in report form: columns, rows with sub-item texts, selection, check boxes, header
// clicks and hit tests. The header is a child window of class "SysHeader32" that answers for the
// columns.
#include <algorithm>
#include <cstring>

#include "control_procs.h"
#include "platform/text/gbk.h"
#include "platform/ui/fonts.h"
#include "wide_items.h"
#include "window_system.h"

namespace platform::ui::detail {
namespace {

// Header message number that HeaderProc answers with the list's column count; the number is also
// defined here in the other header message constants.
constexpr UINT HDM_GETITEMCOUNT_ = 0x1200;
constexpr UINT HDM_GETITEMRECT_ = 0x1207;
constexpr UINT HDM_ORDERTOINDEX_ = 0x120F;
constexpr UINT HDM_GETORDERARRAY_ = 0x1211;
// Pixel width of the check box strip at the left of column 0. Hit tests treat it as the state
// icon, and LVIR_LABEL rectangles skip it.
constexpr int kCheckBoxWidth = 16;

// One report column. A column inserted without LVCF_WIDTH or LVCF_FMT keeps 50 pixels and left
// alignment.
struct Column {
    std::string text;
    int width = 50;
    int format = LVCFMT_LEFT;
    int subItem = 0;
};

// One list item. Its texts are sized on demand by Cell, so a row may hold fewer strings than there
// are columns.
struct Row {
    std::vector<std::string> texts;  // by sub-item
    // Holds the LVIS_* bits and the state image index; with check boxes on, image 1 means
    // unchecked and image 2 means checked.
    UINT state = 0;
    LPARAM param = 0;
};

// Per-window state of a list view. It is created on WM_NCCREATE, and the header child reads it
// through its parent.
struct ListViewData : ControlData {
    std::vector<Column> columns;
    std::vector<Row> rows;
    std::vector<int> order;  // display position -> column index
    DWORD extended = 0;
    // Index of the first row shown under the header; scrollX is the horizontal pixel offset
    // subtracted from every column's left edge.
    int top = 0;
    int scrollX = 0;
    HWND header = nullptr;
};

ListViewData* Get(HWND hwnd) { return Data<ListViewData>(hwnd); }

// Returns a writable reference to a row's text for a sub-item, growing the vector first so a
// missing cell reads as an empty string; for example, a row with one text asked for sub-item 3 is
// resized to four.
std::string& Cell(Row& row, int sub) {
    if (static_cast<int>(row.texts.size()) <= sub) {
        row.texts.resize(static_cast<std::size_t>(sub) + 1);
    }
    return row.texts[static_cast<std::size_t>(sub)];
}

// Every row has the same height, whatever the window.
int RowHeight(HWND) { return kRowHeight; }

// Left edge of a column (by index) in client coordinates, in display order.
int ColumnLeft(const ListViewData& d, int column) {
    // Walks the columns in display order and adds up the widths of those shown before the wanted
    // one. For example, widths 50 and 80 with scrollX 10 put column 1 at -10 + 50 = 40. A column
    // missing from order gets the right edge of all columns.
    int x = -d.scrollX;
    for (int index : d.order) {
        if (index == column) {
            return x;
        }
        x += d.columns[static_cast<std::size_t>(index)].width;
    }
    return x;
}

// Rows above top get negative offsets and so land above the header. A column index past the end
// yields a zero-width rectangle.
RECT CellRect(HWND hwnd, const ListViewData& d, int row, int column) {
    int top = kHeaderHeight + (row - d.top) * RowHeight(hwnd);
    int left = ColumnLeft(d, column);
    int width = column < static_cast<int>(d.columns.size()) ? d.columns[static_cast<std::size_t>(column)].width : 0;
    return RECT{left, top, left + width, top + RowHeight(hwnd)};
}

// Central path for notified state changes. It merges state under mask; for example, old 0x1003
// with mask LVIS_SELECTED and state 0 gives 0x1001. When nothing changes it returns without any
// notification.
void SetState(HWND hwnd, int index, UINT state, UINT mask) {
    auto* d = Get(hwnd);
    if (!d || index < 0 || index >= static_cast<int>(d->rows.size())) {
        return;
    }
    UINT old = d->rows[static_cast<std::size_t>(index)].state;
    UINT next = (old & ~mask) | (state & mask);
    if (old == next) {
        return;
    }
    NMLISTVIEW record;
    record.iItem = index;
    record.uNewState = next;
    record.uOldState = old;
    record.uChanged = LVIF_STATE;
    record.lParam = d->rows[static_cast<std::size_t>(index)].param;
    if (NotifyParent(hwnd, record.hdr, LVN_ITEMCHANGING)) {
        return;  // the parent refused
    }
    // The parent's LVN_ITEMCHANGING handler may destroy the window or delete rows, so the data and
    // the index are checked again before writing.
    d = Get(hwnd);
    if (!d || index >= static_cast<int>(d->rows.size())) {
        return;
    }
    d->rows[static_cast<std::size_t>(index)].state = next;
    NMLISTVIEW changed = record;
    NotifyParent(hwnd, changed.hdr, LVN_ITEMCHANGED);
}

// Clears selection and focus on every other row, then sets both on index, with one change
// notification per row that changes. An out-of-range index is ignored by SetState, which leaves no
// row selected.
void SelectOnly(HWND hwnd, int index) {
    auto* d = Get(hwnd);
    if (!d) {
        return;
    }
    int count = static_cast<int>(d->rows.size());
    for (int i = 0; i < count; ++i) {
        if (i != index) {
            SetState(hwnd, i, 0, LVIS_SELECTED | LVIS_FOCUSED);
        }
    }
    SetState(hwnd, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Fills info for a client point. Points in the header band or past the last row report
// LVHT_NOWHERE with item -1.
void HitTest(HWND hwnd, const ListViewData& d, LVHITTESTINFO& info) {
    info.iItem = -1;
    info.iSubItem = 0;
    info.flags = LVHT_NOWHERE;
    if (info.pt.y < kHeaderHeight) {
        return;
    }
    // Integer division picks the row. With top 5, a point two and a half row heights below the
    // header maps to row 7.
    int row = d.top + (info.pt.y - kHeaderHeight) / RowHeight(hwnd);
    if (row < 0 || row >= static_cast<int>(d.rows.size())) {
        return;
    }
    // Columns are tested by index, each at its display-order left edge; the first column whose
    // span holds x wins.
    for (std::size_t c = 0; c < d.columns.size(); ++c) {
        int left = ColumnLeft(d, static_cast<int>(c));
        if (info.pt.x >= left && info.pt.x < left + d.columns[c].width) {
            info.iItem = row;
            info.iSubItem = static_cast<int>(c);
            // Only the first 16 pixels of column 0 count as the check box, and only while
            // LVS_EX_CHECKBOXES is on. For example, with column 0 at left 0, x 10 hits the box and
            // x 20 hits the label.
            bool box = c == 0 && (d.extended & LVS_EX_CHECKBOXES) && info.pt.x < left + kCheckBoxWidth;
            info.flags = box ? LVHT_ONITEMSTATEICON : LVHT_ONITEMLABEL;
            return;
        }
    }
}

// Returns the index of the column whose horizontal span contains x, or -1 left of, right of or
// between columns.
int HeaderHit(const ListViewData& d, int x) {
    for (std::size_t c = 0; c < d.columns.size(); ++c) {
        int left = ColumnLeft(d, static_cast<int>(c));
        if (x >= left && x < left + d.columns[c].width) {
            return static_cast<int>(c);
        }
    }
    return -1;
}

// Copies at most size - 1 bytes, cut by TruncateGbk, and always terminates the string. It returns
// the byte count without the terminator. A null buffer or a non-positive size writes nothing and
// returns 0.
LRESULT CopyText(const std::string& text, LPSTR buffer, int size) {
    if (!buffer || size <= 0) {
        return 0;
    }
    std::string cut = platform::text::TruncateGbk(text, static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, cut.data(), cut.size());
    buffer[cut.size()] = '\0';
    return static_cast<LRESULT>(cut.size());
}

void WriteItem(Row& row, const LVITEMA& item) {
    // The text-callback marker is not stored as text, so such a cell keeps its earlier string.
    if ((item.mask & LVIF_TEXT) && item.pszText && item.pszText != LPSTR_TEXTCALLBACKA) {
        Cell(row, item.iSubItem) = item.pszText;
    }
    // Param and state belong to the item, so they are taken only from sub-item 0 requests. State
    // written here merges under stateMask and sends no change notifications.
    if (item.iSubItem == 0) {
        if (item.mask & LVIF_PARAM) {
            row.param = item.lParam;
        }
        if (item.mask & LVIF_STATE) {
            row.state = (row.state & ~item.stateMask) | (item.state & item.stateMask);
        }
    }
}

// Shared by single and double clicks. Focus moves to the list first, even when the click misses
// every item.
void MouseDown(HWND hwnd, LPARAM lParam, bool doubleClick) {
    SetFocus(hwnd);
    auto* d = Get(hwnd);
    if (!d) {
        return;
    }
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // Clicks in the header band send LVN_COLUMNCLICK for single clicks only. Both kinds return
    // here, so a header double click sends no NM_DBLCLK.
    if (pt.y < kHeaderHeight) {
        int column = HeaderHit(*d, pt.x);
        if (column >= 0 && !doubleClick) {
            NMLISTVIEW record;
            record.iItem = -1;
            record.iSubItem = column;
            record.ptAction = pt;
            NotifyParent(hwnd, record.hdr, LVN_COLUMNCLICK);
        }
        return;
    }
    LVHITTESTINFO info;
    info.pt = pt;
    HitTest(hwnd, *d, info);
    if (info.iItem >= 0 && !doubleClick) {
        // Clicking the box flips the state image. Image 2 becomes 1, and any other value,
        // including no image, becomes 2.
        if (info.flags == LVHT_ONITEMSTATEICON) {
            UINT state = d->rows[static_cast<std::size_t>(info.iItem)].state & LVIS_STATEIMAGEMASK;
            UINT next = state == INDEXTOSTATEIMAGEMASK(2) ? INDEXTOSTATEIMAGEMASK(1) : INDEXTOSTATEIMAGEMASK(2);
            SetState(hwnd, info.iItem, next, LVIS_STATEIMAGEMASK);
        } else if (GetKeyState(VK_CONTROL) < 0 && !(GetWindowLongA(hwnd, GWL_STYLE) & LVS_SINGLESEL)) {
            UINT state = d->rows[static_cast<std::size_t>(info.iItem)].state;
            SetState(hwnd, info.iItem, state ^ LVIS_SELECTED, LVIS_SELECTED);
        } else {
            SelectOnly(hwnd, info.iItem);
        }
    }
    // NM_CLICK or NM_DBLCLK goes out after any selection change, also for clicks on empty space,
    // with item -1.
    NMITEMACTIVATE record;
    record.iItem = info.iItem;
    record.iSubItem = info.iSubItem;
    record.ptAction = pt;
    NotifyParent(hwnd, record.hdr, doubleClick ? NM_DBLCLK : NM_CLICK);
}

}  // namespace

LRESULT ListViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Wide messages are converted to their narrow forms and passed back into this procedure. The
    // final flag is true for the get messages, which hand text back to the caller.
    switch (msg) {  // wide twins
        case LVM_INSERTITEMW:
            return CallWithNarrowText(hwnd, &ListViewProc, LVM_INSERTITEMA, wParam, lParam,
                                      reinterpret_cast<LVITEMA*>(lParam), false);
        case LVM_SETITEMW:
            return CallWithNarrowText(hwnd, &ListViewProc, LVM_SETITEMA, wParam, lParam,
                                      reinterpret_cast<LVITEMA*>(lParam), false);
        case LVM_SETITEMTEXTW:
            return CallWithNarrowText(hwnd, &ListViewProc, LVM_SETITEMTEXTA, wParam, lParam,
                                      reinterpret_cast<LVITEMA*>(lParam), false);
        case LVM_GETITEMW:
            return CallWithNarrowText(hwnd, &ListViewProc, LVM_GETITEMA, wParam, lParam,
                                      reinterpret_cast<LVITEMA*>(lParam), true);
        case LVM_GETITEMTEXTW:
            return CallWithNarrowText(hwnd, &ListViewProc, LVM_GETITEMTEXTA, wParam, lParam,
                                      reinterpret_cast<LVITEMA*>(lParam), true);
        case LVM_INSERTCOLUMNW:
            return CallWithNarrowText(hwnd, &ListViewProc, LVM_INSERTCOLUMNA, wParam, lParam,
                                      reinterpret_cast<LVCOLUMNA*>(lParam), false);
        case LVM_SETCOLUMNW:
            return CallWithNarrowText(hwnd, &ListViewProc, LVM_SETCOLUMNA, wParam, lParam,
                                      reinterpret_cast<LVCOLUMNA*>(lParam), false);
        case LVM_GETCOLUMNW:
            return CallWithNarrowText(hwnd, &ListViewProc, LVM_GETCOLUMNA, wParam, lParam,
                                      reinterpret_cast<LVCOLUMNA*>(lParam), true);
        default:
            break;
    }
    auto self = Find(hwnd);
    if (!self) {
        return 0;
    }
    // The data is created under the table mutex so other threads looking up controls see it fully
    // built.
    if (msg == WM_NCCREATE) {
        std::lock_guard lock(TableMutex());
        self->data = std::make_unique<ListViewData>();
        return TRUE;
    }
    if (msg == WM_CREATE) {
        RECT r;
        GetClientRect(hwnd, &r);
        // The header child spans the client width at the top, and HeaderProc answers its messages
        // from this list's data. The handle is stored only if the data already exists.
        HWND header = CreateWindowExA(0, "SysHeader32", "", WS_CHILD | WS_VISIBLE, 0, 0, r.right, kHeaderHeight, hwnd,
                                      nullptr, nullptr, nullptr);
        if (auto* d = Get(hwnd)) {
            d->header = header;
        }
        return 0;
    }
    auto* d = Get(hwnd);
    if (!d) {
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    int count = static_cast<int>(d->rows.size());
    // The cast goes through LONG_PTR so a wParam of -1 stays -1 and fails the range checks,
    // instead of becoming a large positive index.
    int index = static_cast<int>(static_cast<LONG_PTR>(wParam));
    switch (msg) {
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case LVM_GETITEMCOUNT:
            return count;
        case LVM_INSERTCOLUMNA: {
            auto* col = reinterpret_cast<const LVCOLUMNA*>(lParam);
            if (!col || index < 0) {
                return -1;
            }
            // An index past the end appends the column. subItem defaults to the insert position
            // when LVCF_SUBITEM is absent.
            index = std::min(index, static_cast<int>(d->columns.size()));
            Column c;
            if ((col->mask & LVCF_TEXT) && col->pszText)
                c.text = col->pszText;
            if (col->mask & LVCF_WIDTH)
                c.width = col->cx;
            if (col->mask & LVCF_FMT)
                c.format = col->fmt;
            c.subItem = (col->mask & LVCF_SUBITEM) ? col->iSubItem : index;
            d->columns.insert(d->columns.begin() + index, c);
            // Existing order entries at or after the insert point shift up before the new index is
            // added. For example, {0,1,2} with an insert at 1 becomes {0,2,3}, then {0,1,2,3}
            // after the sort.
            for (int& o : d->order) {
                if (o >= index)
                    ++o;
            }
            d->order.push_back(index);
            std::sort(d->order.begin(), d->order.end());
            return index;
        }
        case LVM_DELETECOLUMN:
            if (index < 0 || index >= static_cast<int>(d->columns.size())) {
                return FALSE;
            }
            d->columns.erase(d->columns.begin() + index);
            // Removes the column's display entry and shifts higher indices down; for example,
            // deleting 1 from {0,1,2} gives {0,1}. Each row also loses that sub-item's text, so
            // later texts move one place left.
            std::erase(d->order, index);
            for (int& o : d->order) {
                if (o > index)
                    --o;
            }
            for (auto& row : d->rows) {
                if (static_cast<int>(row.texts.size()) > index) {
                    row.texts.erase(row.texts.begin() + index);
                }
            }
            return TRUE;
        case LVM_GETCOLUMNA: {
            auto* col = reinterpret_cast<LVCOLUMNA*>(lParam);
            if (!col || index < 0 || index >= static_cast<int>(d->columns.size())) {
                return FALSE;
            }
            const Column& c = d->columns[static_cast<std::size_t>(index)];
            // Only fields named in mask are written back; the text goes through CopyText and its
            // buffer limit.
            if (col->mask & LVCF_TEXT)
                CopyText(c.text, col->pszText, col->cchTextMax);
            if (col->mask & LVCF_WIDTH)
                col->cx = c.width;
            if (col->mask & LVCF_FMT)
                col->fmt = c.format;
            if (col->mask & LVCF_SUBITEM)
                col->iSubItem = c.subItem;
            return TRUE;
        }
        case LVM_SETCOLUMNA: {
            auto* col = reinterpret_cast<const LVCOLUMNA*>(lParam);
            if (!col || index < 0 || index >= static_cast<int>(d->columns.size())) {
                return FALSE;
            }
            Column& c = d->columns[static_cast<std::size_t>(index)];
            // LVCF_SUBITEM is ignored here, so a column's subItem is fixed once it is inserted.
            if ((col->mask & LVCF_TEXT) && col->pszText)
                c.text = col->pszText;
            if (col->mask & LVCF_WIDTH)
                c.width = col->cx;
            if (col->mask & LVCF_FMT)
                c.format = col->fmt;
            return TRUE;
        }
        case LVM_GETCOLUMNWIDTH:
            return index >= 0 && index < static_cast<int>(d->columns.size())
                       ? d->columns[static_cast<std::size_t>(index)].width
                       : 0;
        case LVM_SETCOLUMNWIDTH:
            if (index < 0 || index >= static_cast<int>(d->columns.size())) {
                return FALSE;
            }
            // The low word of lParam is read as a signed 16-bit value, so 0xFFFF is stored as a
            // width of -1.
            d->columns[static_cast<std::size_t>(index)].width = static_cast<int>(static_cast<short>(LOWORD(lParam)));
            return TRUE;
        case LVM_GETHEADER:
            return reinterpret_cast<LRESULT>(d->header);
        case LVM_GETCOLUMNORDERARRAY: {
            auto* out = reinterpret_cast<int*>(lParam);
            // wParam is the caller's array length. It must be at least the column count, or
            // nothing is copied.
            if (!out || index < static_cast<int>(d->order.size())) {
                return FALSE;
            }
            std::copy(d->order.begin(), d->order.end(), out);
            return TRUE;
        }
        case LVM_INSERTITEMA: {
            auto* item = reinterpret_cast<const LVITEMA*>(lParam);
            if (!item || item->iSubItem != 0) {
                return -1;
            }
            // Only item-level inserts with sub-item 0 are accepted. The position is clamped, so a
            // negative value inserts first and a value past the end appends.
            int at = std::clamp(item->iItem, 0, count);
            Row row;
            // New rows start unchecked when check boxes are on. This is set before WriteItem, so a
            // caller's LVIF_STATE can override it.
            if (d->extended & LVS_EX_CHECKBOXES) {
                row.state = INDEXTOSTATEIMAGEMASK(1);
            }
            WriteItem(row, *item);
            d->rows.insert(d->rows.begin() + at, std::move(row));
            NMLISTVIEW record;
            record.iItem = at;
            NotifyParent(hwnd, record.hdr, LVN_INSERTITEM);
            return at;
        }
        case LVM_SETITEMA:
        case LVM_SETITEMTEXTA: {
            auto* item = reinterpret_cast<LVITEMA*>(lParam);
            // LVM_SETITEMA takes the row from the struct; LVM_SETITEMTEXTA takes it from wParam
            // and uses the struct only for sub-item and text.
            int row = msg == LVM_SETITEMA ? (item ? item->iItem : -1) : index;
            if (!item || row < 0 || row >= count) {
                return FALSE;
            }
            // A copy is changed, so forcing a text-only mask for LVM_SETITEMTEXTA leaves the
            // caller's struct untouched. These writes send no change notifications.
            LVITEMA copy = *item;
            if (msg == LVM_SETITEMTEXTA) {
                copy.mask = LVIF_TEXT;
            }
            WriteItem(d->rows[static_cast<std::size_t>(row)], copy);
            return TRUE;
        }
        case LVM_GETITEMA:
        case LVM_GETITEMTEXTA: {
            auto* item = reinterpret_cast<LVITEMA*>(lParam);
            int row = msg == LVM_GETITEMA ? (item ? item->iItem : -1) : index;
            if (!item || row < 0 || row >= count) {
                // On failure LVM_GETITEMA returns FALSE and LVM_GETITEMTEXTA returns a length of
                // 0.
                return msg == LVM_GETITEMA ? FALSE : 0;
            }
            Row& r = d->rows[static_cast<std::size_t>(row)];
            LRESULT length = 0;
            // LVM_GETITEMTEXTA copies text whatever the mask says. Reading through Cell can grow
            // the row's text vector.
            if (msg == LVM_GETITEMTEXTA || (item->mask & LVIF_TEXT)) {
                length = CopyText(Cell(r, item->iSubItem), item->pszText, item->cchTextMax);
            }
            if (msg == LVM_GETITEMA) {
                if (item->mask & LVIF_PARAM)
                    item->lParam = r.param;
                if (item->mask & LVIF_STATE)
                    item->state = r.state & item->stateMask;
                return TRUE;
            }
            return length;
        }
        case LVM_DELETEITEM: {
            if (index < 0 || index >= count) {
                return FALSE;
            }
            NMLISTVIEW record;
            record.iItem = index;
            record.lParam = d->rows[static_cast<std::size_t>(index)].param;
            // LVN_DELETEITEM goes out while the row still exists, carrying its param. The data is
            // then looked up again because the parent's handler may have changed the list.
            NotifyParent(hwnd, record.hdr, LVN_DELETEITEM);
            if (auto* again = Get(hwnd); again && index < static_cast<int>(again->rows.size())) {
                again->rows.erase(again->rows.begin() + index);
            }
            return TRUE;
        }
        case LVM_DELETEALLITEMS:
            // All rows are dropped without per-item notifications, and the view scrolls back to
            // the first row.
            d->rows.clear();
            d->top = 0;
            return TRUE;
        case LVM_SETITEMSTATE: {
            auto* item = reinterpret_cast<const LVITEMA*>(lParam);
            if (!item) {
                return FALSE;
            }
            // An index of -1 applies the state to every row through SetState, so each row can be
            // refused on its own. count was read before the loop, and SetState skips rows that
            // vanish meanwhile.
            if (index == -1) {
                for (int i = 0; i < count; ++i) {
                    SetState(hwnd, i, item->state, item->stateMask);
                }
                return TRUE;
            }
            if (index < 0 || index >= count) {
                return FALSE;
            }
            SetState(hwnd, index, item->state, item->stateMask);
            return TRUE;
        }
        case LVM_GETITEMSTATE:
            // lParam is the mask of state bits to return.
            return index >= 0 && index < count ? static_cast<LRESULT>(d->rows[static_cast<std::size_t>(index)].state &
                                                                      static_cast<UINT>(lParam))
                                               : 0;
        case LVM_GETNEXTITEM: {
            UINT flags = LOWORD(lParam);
            // Searches forward only, starting after index, so -1 starts at row 0. With neither
            // LVNI_SELECTED nor LVNI_FOCUSED in flags, the next row matches.
            for (int i = index + 1; i < count; ++i) {
                UINT state = d->rows[static_cast<std::size_t>(i)].state;
                if (((flags & LVNI_SELECTED) && !(state & LVIS_SELECTED)) ||
                    ((flags & LVNI_FOCUSED) && !(state & LVIS_FOCUSED))) {
                    continue;
                }
                return i;
            }
            return -1;
        }
        case LVM_GETSELECTEDCOUNT:
            return std::count_if(d->rows.begin(), d->rows.end(), [](const Row& r) { return r.state & LVIS_SELECTED; });
        case LVM_SETEXTENDEDLISTVIEWSTYLE: {
            DWORD old = d->extended;
            // A zero wParam means every bit may change. For example, old 0, wParam 0 and lParam
            // LVS_EX_CHECKBOXES leave only check boxes on.
            DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
            d->extended = (old & ~mask) | (static_cast<DWORD>(lParam) & mask);
            // When check boxes are switched on, rows without a state image get the unchecked
            // image. Rows that already have one keep it.
            if ((d->extended & LVS_EX_CHECKBOXES) && !(old & LVS_EX_CHECKBOXES)) {
                for (auto& r : d->rows) {
                    if (!(r.state & LVIS_STATEIMAGEMASK)) {
                        r.state |= INDEXTOSTATEIMAGEMASK(1);
                    }
                }
            }
            // The previous style is returned, as with the standard message.
            return static_cast<LRESULT>(old);
        }
        case LVM_GETEXTENDEDLISTVIEWSTYLE:
            return static_cast<LRESULT>(d->extended);
        case LVM_GETITEMRECT:
        case LVM_GETSUBITEMRECT: {
            auto* rect = reinterpret_cast<RECT*>(lParam);
            if (!rect || index < 0 || index >= count) {
                return FALSE;
            }
            // The rectangle works in and out: on entry left holds the LVIR_* code, and for
            // sub-item rectangles top holds the sub-item.
            int code = rect->left;
            int sub = msg == LVM_GETSUBITEMRECT ? rect->top : 0;
            // The bounds of a whole item span the summed width of all columns from the scrolled
            // left edge, at the row's height.
            if (msg == LVM_GETITEMRECT && code == LVIR_BOUNDS) {
                RECT first = CellRect(hwnd, *d, index, 0);
                int width = 0;
                for (auto& c : d->columns)
                    width += c.width;
                *rect = RECT{-d->scrollX, first.top, -d->scrollX + width, first.bottom};
                return TRUE;
            }
            *rect = CellRect(hwnd, *d, index, sub);
            // The label of column 0 starts after the check box strip; other codes and sub-items
            // get the whole cell.
            if (sub == 0 && (d->extended & LVS_EX_CHECKBOXES) && code == LVIR_LABEL) {
                rect->left += kCheckBoxWidth;
            }
            return TRUE;
        }
        case LVM_HITTEST:
        case LVM_SUBITEMHITTEST: {
            auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
            if (!info) {
                return -1;
            }
            HitTest(hwnd, *d, *info);
            // The hit test also returns its item, which is -1 for misses.
            return info->iItem;
        }
        case LVM_ENSUREVISIBLE: {
            if (index < 0 || index >= count) {
                return FALSE;
            }
            RECT client;
            GetClientRect(hwnd, &client);
            // perPage is at least 1 even for a client shorter than the header. For example, with
            // top 0 and 10 rows per page, index 15 sets top to 6 so the row sits last on the page.
            int perPage = std::max(1, static_cast<int>((client.bottom - kHeaderHeight) / RowHeight(hwnd)));
            if (index < d->top) {
                d->top = index;
            } else if (index >= d->top + perPage) {
                d->top = index - perPage + 1;
            }
            return TRUE;
        }
        case LVM_SCROLL:
            // wParam is a horizontal pixel delta, with the offset held at 0 or more. lParam is a
            // vertical pixel delta turned into whole rows, so 3 row heights move top by 3, clamped
            // to 0 through count - 1.
            d->scrollX = std::max(0, d->scrollX + static_cast<int>(static_cast<LONG_PTR>(wParam)));
            d->top = std::clamp(d->top + static_cast<int>(lParam) / RowHeight(hwnd), 0, std::max(count - 1, 0));
            return TRUE;
        case LVM_GETTOPINDEX:
            return d->top;
        case LVM_GETCOUNTPERPAGE: {
            RECT client;
            GetClientRect(hwnd, &client);
            // Uses the same rows-per-page formula as LVM_ENSUREVISIBLE.
            return std::max(1, static_cast<int>((client.bottom - kHeaderHeight) / RowHeight(hwnd)));
        }
        case LVM_REDRAWITEMS:
            // Nothing is cached for painting, so there is nothing to invalidate.
            return TRUE;
        case WM_LBUTTONDOWN:
            MouseDown(hwnd, lParam, false);
            return 0;
        case WM_LBUTTONDBLCLK:
            MouseDown(hwnd, lParam, true);
            return 0;
        case WM_KEYDOWN: {
            // The parent hears the key first; its handler may destroy the list, so the data is
            // looked up again before use.
            NMLVKEYDOWN record;
            record.wVKey = static_cast<WORD>(wParam);
            NotifyParent(hwnd, record.hdr, LVN_KEYDOWN);
            auto* again = Get(hwnd);
            if (!again) {
                return 0;
            }
            // The focused row is found through the list's own LVM_GETNEXTITEM from -1, which gives
            // -1 when no row has focus.
            int current = static_cast<int>(SendMessageA(hwnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
            // Space flips the focused row's check box the same way a click on the box does.
            if (wParam == VK_SPACE && current >= 0 && (again->extended & LVS_EX_CHECKBOXES)) {
                UINT state = again->rows[static_cast<std::size_t>(current)].state & LVIS_STATEIMAGEMASK;
                SetState(hwnd, current,
                         state == INDEXTOSTATEIMAGEMASK(2) ? INDEXTOSTATEIMAGEMASK(1) : INDEXTOSTATEIMAGEMASK(2),
                         LVIS_STATEIMAGEMASK);
            } else if ((wParam == VK_DOWN || wParam == VK_UP) && !again->rows.empty()) {
                // With no focused row, current is -1, so Down selects row 0 and Up is clamped to
                // row 0 too; at either end the row stays put.
                int next =
                    std::clamp(current + (wParam == VK_DOWN ? 1 : -1), 0, static_cast<int>(again->rows.size()) - 1);
                SelectOnly(hwnd, next);
            } else if (wParam == VK_RETURN) {
                NMHDR header;
                NotifyParent(hwnd, header, NM_RETURN);
            }
            return 0;
        }
        case WM_SIZE:
            // The header follows the new client width with the same fixed height and is not
            // repainted by the move.
            if (IsWindow(d->header)) {
                MoveWindow(d->header, 0, 0, LOWORD(lParam), kHeaderHeight, FALSE);
            }
            return 0;
        default:
            return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

// Header child procedure. It keeps no data of its own and answers from the parent list's columns
// and order, so its answers change as soon as the list's do.
LRESULT HeaderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND list = GetParent(hwnd);
    auto* d = Get(list);
    switch (msg) {
        case HDM_GETITEMCOUNT_:
            // Without list data the count is -1.
            return d ? static_cast<LRESULT>(d->columns.size()) : -1;
        case HDM_GETITEMRECT_: {
            auto* rect = reinterpret_cast<RECT*>(lParam);
            int index = static_cast<int>(wParam);
            if (!d || !rect || index < 0 || index >= static_cast<int>(d->columns.size())) {
                return FALSE;
            }
            // The header rectangle uses the list's scrolled column edges, so it moves with
            // scrollX.
            int left = ColumnLeft(*d, index);
            *rect = RECT{left, 0, left + d->columns[static_cast<std::size_t>(index)].width, kHeaderHeight};
            return TRUE;
        }
        case HDM_ORDERTOINDEX_: {
            int pos = static_cast<int>(wParam);
            // Maps a display position to a column index; positions out of range are returned
            // unchanged.
            return d && pos >= 0 && pos < static_cast<int>(d->order.size()) ? d->order[static_cast<std::size_t>(pos)]
                                                                            : pos;
        }
        case HDM_GETORDERARRAY_: {
            auto* out = reinterpret_cast<int*>(lParam);
            // As with LVM_GETCOLUMNORDERARRAY, wParam is the array length and must cover every
            // column.
            if (!d || !out || static_cast<int>(wParam) < static_cast<int>(d->order.size())) {
                return FALSE;
            }
            std::copy(d->order.begin(), d->order.end(), out);
            return TRUE;
        }
        case WM_LBUTTONDOWN: {
            // Clicks on the header are the list's column clicks.
            // The header lies at the list's top left, so the point is the same in both.
            return SendMessageA(list, WM_LBUTTONDOWN, wParam, lParam);
        }
        default:
            return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace platform::ui::detail

// List boxes and combo boxes: a list of texts with item data and one current entry.
#include <algorithm>
#include <cstring>

#include "control_procs.h"
#include "platform/text/encoding.h"
#include "platform/text/gbk.h"
#include "window_system.h"

namespace platform::ui::detail {
namespace {

// One row: its text in GBK and the caller's item data, which starts at 0.
struct Entry {
    std::string text;  // GBK
    LPARAM data = 0;
};

// State attached to each list box or combo box window. current is the selected index, or -1 for
// none. top is the first visible row of a list box. dropped tells whether a combo box's list is
// open. extent is only stored and returned.
struct ListData : ControlData {
    std::vector<Entry> entries;
    int current = -1;
    int top = 0;
    bool dropped = false;
    int extent = 0;
};

// Reads a string argument in the encoding of the current call: UTF-16 for wide calls and GBK
// otherwise. A null argument gives an empty string.
std::string ArgText(LPARAM lParam) {
    if (!lParam) {
        return {};
    }
    return IsWideCall() ? platform::text::Utf16ToGbk(reinterpret_cast<LPCWSTR>(lParam))
                        : std::string(reinterpret_cast<LPCSTR>(lParam));
}

// Copies an entry into the caller's buffer in the call's encoding, adds a terminator, and returns
// the length in units of that encoding without the terminator. The buffer must hold that length
// plus one, as the matching GETTEXTLEN message reports. A null buffer returns -1.
LRESULT CopyEntry(const std::string& gbk, LPARAM buffer) {
    if (!buffer) {
        return -1;
    }
    if (IsWideCall()) {
        std::u16string wide = platform::text::GbkToUtf16(gbk);
        std::copy(wide.begin(), wide.end(), reinterpret_cast<char16_t*>(buffer));
        reinterpret_cast<char16_t*>(buffer)[wide.size()] = u'\0';
        return static_cast<LRESULT>(wide.size());
    }
    std::memcpy(reinterpret_cast<char*>(buffer), gbk.data(), gbk.size());
    reinterpret_cast<char*>(buffer)[gbk.size()] = '\0';
    return static_cast<LRESULT>(gbk.size());
}

int Insert(ListData& data, int index, std::string text, bool sorted) {
    if (sorted) {
        auto it = std::find_if(data.entries.begin(), data.entries.end(),
                               [&](const Entry& e) { return platform::text::GbkCompareNoCase(text, e.text) < 0; });
        index = static_cast<int>(it - data.entries.begin());
    } else if (index < 0 || index > static_cast<int>(data.entries.size())) {
        index = static_cast<int>(data.entries.size());
    }
    data.entries.insert(data.entries.begin() + index, Entry{std::move(text), 0});
    // The selection moves down with the rows behind the insert point, so it stays on the same
    // entry.
    if (data.current >= index) {
        ++data.current;
    }
    return index;
}

// Searches from the entry after `after` and wraps around, so every entry is checked once with
// `after` itself last. With three entries and after = 1, the order is 2, 0, 1. A negative `after`
// searches from the start. Non-exact matching is a case-insensitive prefix test. Returns -1 if
// nothing matches. n is a divisor here, so callers check for an empty list before calling.
int FindEntry(const ListData& data, int after, const std::string& text, bool exact) {
    int n = static_cast<int>(data.entries.size());
    for (int k = 1; k <= n; ++k) {
        int i = (after + k) % n;
        if (after < 0) {
            i = k - 1;
        }
        const std::string& e = data.entries[static_cast<std::size_t>(i)].text;
        bool hit = exact ? platform::text::GbkEqualNoCase(e, text)
                         : platform::text::GbkCompareNoCase(e.substr(0, text.size()), text) == 0;
        if (hit) {
            return i;
        }
    }
    return -1;
}

// Messages list boxes and combo boxes share; `combo` picks the combo box numbering.
bool CommonListMessage(HWND hwnd, ListData& data, UINT msg, WPARAM wParam, LPARAM lParam, bool combo, LRESULT& result) {
    // The two controls share message meanings but not message numbers, so each message number is
    // picked by control kind before matching.
    const UINT add = combo ? CB_ADDSTRING : LB_ADDSTRING;
    const UINT insert = combo ? CB_INSERTSTRING : LB_INSERTSTRING;
    const UINT remove = combo ? CB_DELETESTRING : LB_DELETESTRING;
    const UINT reset = combo ? CB_RESETCONTENT : LB_RESETCONTENT;
    const UINT count = combo ? CB_GETCOUNT : LB_GETCOUNT;
    const UINT getText = combo ? CB_GETLBTEXT : LB_GETTEXT;
    const UINT getTextLen = combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN;
    const UINT getData = combo ? CB_GETITEMDATA : LB_GETITEMDATA;
    const UINT setData = combo ? CB_SETITEMDATA : LB_SETITEMDATA;
    const UINT findExact = combo ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT;
    const UINT getCur = combo ? CB_GETCURSEL : LB_GETCURSEL;
    const DWORD sortStyle = combo ? CBS_SORT : LBS_SORT;
    int size = static_cast<int>(data.entries.size());
    // Cast through LONG_PTR so a WPARAM of -1 reads as -1 rather than as a large unsigned value.
    int index = static_cast<int>(static_cast<LONG_PTR>(wParam));
    bool valid = index >= 0 && index < size;
    if (msg == add) {
        // Only add honours the sort style; insert always places the row at the given index.
        result = Insert(data, -1, ArgText(lParam), (GetWindowLongA(hwnd, GWL_STYLE) & sortStyle) != 0);
    } else if (msg == insert) {
        result = Insert(data, index, ArgText(lParam), false);
    } else if (msg == remove) {
        if (!valid) {
            result = -1;
            return true;
        }
        data.entries.erase(data.entries.begin() + index);
        // Deleting the selected row clears the selection. Deleting a row above it shifts the
        // selection up so it stays on the same entry.
        if (data.current == index) {
            data.current = -1;
        } else if (data.current > index) {
            --data.current;
        }
        // Returns the number of rows left.
        result = static_cast<LRESULT>(data.entries.size());
    } else if (msg == reset) {
        data.entries.clear();
        data.current = -1;
        result = 0;
    } else if (msg == count) {
        result = size;
    } else if (msg == getText) {
        result = valid ? CopyEntry(data.entries[static_cast<std::size_t>(index)].text, lParam) : -1;
    } else if (msg == getTextLen) {
        if (!valid) {
            result = -1;
        } else {
            const std::string& t = data.entries[static_cast<std::size_t>(index)].text;
            // The length is counted in the call's encoding, so a wide call gets UTF-16 units,
            // matching what CopyEntry writes.
            result = IsWideCall() ? static_cast<LRESULT>(platform::text::GbkToUtf16(t).size())
                                  : static_cast<LRESULT>(t.size());
        }
    } else if (msg == getData) {
        result = valid ? data.entries[static_cast<std::size_t>(index)].data : -1;
    } else if (msg == setData) {
        if (valid) {
            data.entries[static_cast<std::size_t>(index)].data = lParam;
        }
        result = valid ? 0 : -1;
    } else if (msg == findExact) {
        // An empty list answers -1 without searching.
        result = size == 0 ? -1 : FindEntry(data, index, ArgText(lParam), true);
    } else if (msg == getCur) {
        result = data.current;
    } else {
        // Not a shared message; the caller then handles its own messages.
        return false;
    }
    return true;
}

// Finds the window and attaches ListData on first use, so the state exists from the first message
// either control receives.
std::shared_ptr<Window> Init(HWND hwnd) {
    auto self = Find(hwnd);
    if (self) {
        Ensure<ListData>(*self);
    }
    return self;
}

// Shows the selected entry's text, or empty text when nothing is selected. It goes straight to the
// default text handling rather than WM_SETTEXT, so drop-down-list combos, which refuse WM_SETTEXT,
// still show their selection.
void SetComboText(HWND hwnd, ListData& data) {
    std::string text = data.current >= 0 ? data.entries[static_cast<std::size_t>(data.current)].text : std::string();
    DefaultTextMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

}  // namespace

LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto self = Init(hwnd);
    // A window whose data is of some other kind is left to the default procedure.
    auto* data = self ? dynamic_cast<ListData*>(self->data.get()) : nullptr;
    if (!data) {
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    LRESULT result = 0;
    if (CommonListMessage(hwnd, *data, msg, wParam, lParam, false, result)) {
        return result;
    }
    int size = static_cast<int>(data->entries.size());
    switch (msg) {
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case LB_SETCURSEL: {
            int index = static_cast<int>(static_cast<LONG_PTR>(wParam));
            data->current = (index >= 0 && index < size) ? index : -1;
            // An index at or past the end fails with LB_ERR. -1 and other negative indexes clear
            // the selection and return -1.
            return index >= size ? LB_ERR : data->current;
        }
        case LB_GETSEL:
            // Single selection: only the current row reports as selected.
            return static_cast<int>(wParam) == data->current && data->current >= 0;
        case LB_GETTOPINDEX:
            return data->top;
        case LB_SETTOPINDEX:
            // Kept within the rows, from 0 to size - 1, or 0 when the list is empty.
            data->top = std::clamp(static_cast<int>(wParam), 0, std::max(size - 1, 0));
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            SetFocus(hwnd);
            // Rows have a fixed height and are counted from the top visible row. A click below the
            // last row does nothing.
            int row = data->top + GET_Y_LPARAM(lParam) / kRowHeight;
            if (row < 0 || row >= size) {
                return 0;
            }
            bool notify = (GetWindowLongA(hwnd, GWL_STYLE) & LBS_NOTIFY) != 0;
            // A double click only notifies, because the preceding single click already selected
            // the row.
            if (msg == WM_LBUTTONDBLCLK) {
                if (notify) {
                    NotifyParentCommand(hwnd, LBN_DBLCLK);
                }
                return 0;
            }
            // Clicking the selected row again sends no LBN_SELCHANGE.
            if (row != data->current) {
                data->current = row;
                if (notify) {
                    NotifyParentCommand(hwnd, LBN_SELCHANGE);
                }
            }
            return 0;
        }
        default:
            return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

LRESULT ComboBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto self = Init(hwnd);
    auto* data = self ? dynamic_cast<ListData*>(self->data.get()) : nullptr;
    if (!data) {
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    LRESULT result = 0;
    if (CommonListMessage(hwnd, *data, msg, wParam, lParam, true, result)) {
        return result;
    }
    int size = static_cast<int>(data->entries.size());
    // The low two style bits hold the combo type; a drop-down list has no editable text.
    bool dropList = (GetWindowLongA(hwnd, GWL_STYLE) & 0x3) == CBS_DROPDOWNLIST;
    switch (msg) {
        case WM_GETDLGCODE:
            // While the list is open the control also asks for all keys, so Enter and Escape reach
            // it.
            return DLGC_WANTARROWS | DLGC_WANTCHARS | (data->dropped ? DLGC_WANTALLKEYS : 0);
        case CB_SETCURSEL: {
            int index = static_cast<int>(static_cast<LONG_PTR>(wParam));
            data->current = (index >= 0 && index < size) ? index : -1;
            SetComboText(hwnd, *data);
            // Returns the new index, or -1 when -1 was asked for. Any other out-of-range index
            // clears the selection and returns CB_ERR.
            return data->current >= 0 || index == -1 ? data->current : CB_ERR;
        }
        case CB_SELECTSTRING: {
            // wParam is the index to search after, -1 for the start. A match selects that entry
            // and shows its text; a miss leaves the selection alone.
            int found = size == 0
                            ? -1
                            : FindEntry(*data, static_cast<int>(static_cast<LONG_PTR>(wParam)), ArgText(lParam), false);
            if (found >= 0) {
                data->current = found;
                SetComboText(hwnd, *data);
            }
            return found;
        }
        case CB_FINDSTRING:
            return size == 0
                       ? -1
                       : FindEntry(*data, static_cast<int>(static_cast<LONG_PTR>(wParam)), ArgText(lParam), false);
        case CB_SHOWDROPDOWN: {
            bool drop = wParam != 0;
            // Asking for the state the list is already in sends no notification.
            if (drop == data->dropped) {
                return TRUE;
            }
            data->dropped = drop;
            NotifyParentCommand(hwnd, drop ? CBN_DROPDOWN : CBN_CLOSEUP);
            return TRUE;
        }
        case CB_GETDROPPEDSTATE:
            return data->dropped;
        case CB_SETHORIZONTALEXTENT:
            data->extent = static_cast<int>(wParam);
            return 0;
        case CB_GETHORIZONTALEXTENT:
            return data->extent;
        case WM_SETTEXT:
            if (dropList) {
                return CB_ERR;
            }
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        case WM_KEYDOWN:
            // With the list open, Enter accepts and Escape cancels. The parent is told which one,
            // and the list then closes with CBN_CLOSEUP.
            if (data->dropped && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
                if (wParam == VK_ESCAPE) {
                    NotifyParentCommand(hwnd, CBN_SELENDCANCEL);
                } else {
                    NotifyParentCommand(hwnd, CBN_SELENDOK);
                }
                SendMessageA(hwnd, CB_SHOWDROPDOWN, FALSE, 0);
            } else if (wParam == VK_DOWN || wParam == VK_UP) {
                // Moves one row and clamps to the list. With nothing selected, both Down and Up
                // select row 0: from -1, Up gives -2, which clamps to 0.
                int next = std::clamp(data->current + (wParam == VK_DOWN ? 1 : -1), 0, std::max(size - 1, 0));
                if (size > 0 && next != data->current) {
                    data->current = next;
                    SetComboText(hwnd, *data);
                    NotifyParentCommand(hwnd, CBN_SELCHANGE);
                }
            }
            return 0;
        case WM_LBUTTONDOWN: {
            // A click on the closed box opens the list; a click in the open list (rows below the
            // box) picks that entry and closes it.
            SetFocus(hwnd);
            RECT r;
            GetClientRect(hwnd, &r);
            int y = GET_Y_LPARAM(lParam);
            // The box is taken as at most 24 pixels tall, and the open list's rows start right
            // below it. When the client area is at least 24 high, a click at y = 24 + 2 *
            // kRowHeight picks row 2.
            int boxHeight = std::min<int>(r.bottom, 24);
            if (!data->dropped) {
                SendMessageA(hwnd, CB_SHOWDROPDOWN, TRUE, 0);
                return 0;
            }
            // A click on the box itself while the list is open closes the list without choosing an
            // entry.
            if (y < boxHeight) {
                SendMessageA(hwnd, CB_SHOWDROPDOWN, FALSE, 0);
                return 0;
            }
            int row = (y - boxHeight) / kRowHeight;
            // A click past the last row closes the list without changing the selection.
            if (row >= 0 && row < size) {
                data->current = row;
                SetComboText(hwnd, *data);
                NotifyParentCommand(hwnd, CBN_SELCHANGE);
                NotifyParentCommand(hwnd, CBN_SELENDOK);
            }
            SendMessageA(hwnd, CB_SHOWDROPDOWN, FALSE, 0);
            return 0;
        }
        case WM_SETFOCUS:
            NotifyParentCommand(hwnd, CBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            // Losing focus closes an open list, and CBN_CLOSEUP is reported before CBN_KILLFOCUS.
            if (data->dropped) {
                data->dropped = false;
                NotifyParentCommand(hwnd, CBN_CLOSEUP);
            }
            NotifyParentCommand(hwnd, CBN_KILLFOCUS);
            return 0;
        default:
            return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace platform::ui::detail

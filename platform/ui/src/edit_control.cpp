// Edit controls and the first rich edit version.
//
// Positions count units of the window's text: bytes of GBK text for narrow windows (a
// double-byte character counts 2 and is never split), UTF-16 units for wide ones. A line break
// is "\r\n" and counts 2.
#include <algorithm>
#include <cstring>

#include "control_procs.h"
#include "platform/text/encoding.h"
#include "platform/text/gbk.h"
#include "platform/ui/fonts.h"
#include "window_system.h"

namespace platform::ui::detail {
namespace {

// Implements the window procedure shared by plain and rich edit controls. The text lives in the
// window record, and per-control state (selection, scroll position, limit, event mask, one
// character format) lives in an EditData attached at WM_NCCREATE. TextRef gives one view over GBK
// or UTF-16 storage, so snapping, stepping by character, splitting lines and replacing text all
// work in the window's own units. Keystrokes pass from WM_CHAR and WM_KEYDOWN through CharMessage
// and KeyDown into Select and ReplaceSelection, which move the selection, scroll the caret into
// view and notify the parent. Copy, cut and paste share the process-wide GBK string g_clipboard,
// guarded by g_clipboardMutex.
constexpr UINT WM_CUT_ = 0x0300;
constexpr UINT WM_COPY_ = 0x0301;
constexpr UINT WM_PASTE_ = 0x0302;
constexpr UINT WM_CLEAR_ = 0x0303;
constexpr UINT EM_POSFROMCHAR_ = 0x00D6;
constexpr UINT EM_CHARFROMPOS_ = 0x00D7;

std::mutex g_clipboardMutex;
// Holds the last copied or cut text as GBK bytes whatever the source window keeps; paste hands it
// over as narrow text, so a wide window converts it back through NewText::Wide.
std::string g_clipboard;  // GBK

// Per-control state. selStart never exceeds selEnd: Select swaps reversed input, and the other
// writers either make the two equal or move one of them outward.
struct EditData : ControlData {
    bool rich = false;
    int selStart = 0;
    int selEnd = 0;
    // Largest text size in window units. ReplaceSelection trims insertions to it, and EM_LIMITTEXT
    // with 0 restores this default.
    int limit = 0x7FFFFFFE;
    bool modified = false;
    // Index of the top visible line, kept by ScrollCaret and EM_LINESCROLL and used to place
    // points in PosFromChar and CharFromPos.
    int firstLine = 0;
    // Horizontal offset in pixels, subtracted in PosFromChar and added back in CharFromPos.
    int firstColumn = 0;
    int pendingLead = -1;  // lead byte of a double-byte character typed in two WM_CHARs
    // Consulted only for rich edits; a plain edit sends EN_CHANGE and EN_UPDATE without checking
    // it.
    DWORD eventMask = ENM_NONE;
    // Set by EM_SETBKGNDCOLOR, which returns the value it replaces.
    COLORREF background = RGB(255, 255, 255);
    // One character format for the whole control, filled at WM_NCCREATE and merged into by
    // EM_SETCHARFORMAT.
    CHARFORMATA format;
};

// Text to insert, as the caller gave it: GBK from narrow calls, UTF-16 from wide ones.
struct NewText {
    std::string gbk;
    std::u16string wide;
    bool isWide = false;
    NewText(std::string_view narrow) : gbk(narrow) {}
    NewText(std::u16string_view utf16) : wide(utf16), isWide(true) {}
    // Lets a string literal convert to NewText implicitly, as in ReplaceSelection(hwnd, data, "",
    // true), which would otherwise need two user-defined conversions.
    NewText(const char* narrow) : gbk(narrow) {}
    // Narrow and Wide convert on every call, so a caller that needs the converted form twice pays
    // for the conversion twice.
    std::string Narrow() const { return isWide ? platform::text::Utf16ToGbk(wide) : gbk; }
    std::u16string Wide() const { return isWide ? wide : platform::text::GbkToUtf16(gbk); }
    bool empty() const { return isWide ? wide.empty() : gbk.empty(); }
};

// The text as GBK bytes or UTF-16 units, whichever the window keeps.
struct TextRef {
    // Holding the shared_ptr keeps the window record alive for as long as the view is in use.
    std::shared_ptr<Window> w;
    bool wide() const { return w->unicode; }
    int size() const { return static_cast<int>(wide() ? w->wtext.size() : w->text.size()); }
    // Narrow bytes come back as 0 to 255, so GBK lead and trail bytes compare above 0x7F instead
    // of turning negative.
    int at(int i) const {
        return wide() ? static_cast<int>(w->wtext[static_cast<std::size_t>(i)])
                      : static_cast<unsigned char>(w->text[static_cast<std::size_t>(i)]);
    }
    // Nearest character boundary at or before pos.
    int Snap(int pos) const {
        pos = std::clamp(pos, 0, size());
        if (wide()) {
            // A position that lands on a low surrogate moves back one so a pair is never split.
            // For example, with "a" followed by a pair at 1..2, Snap(2) gives 1.
            if (pos > 0 && pos < size() && at(pos) >= 0xDC00 && at(pos) < 0xE000) {
                --pos;
            }
            return pos;
        }
        // For narrow text the boundary comes from GbkFitLength on the first pos bytes.
        return static_cast<int>(platform::text::GbkFitLength(w->text, static_cast<std::size_t>(pos)));
    }
    // Returns 0 at or past the end, so callers that add it to a position stay within the text. A
    // high surrogate counts 2 only when a unit follows it.
    int CharLength(int pos) const {
        if (pos >= size()) {
            return 0;
        }
        if (wide()) {
            return (at(pos) >= 0xD800 && at(pos) < 0xDC00 && pos + 1 < size()) ? 2 : 1;
        }
        return static_cast<int>(platform::text::GbkCharLength(w->text, static_cast<std::size_t>(pos)));
    }
    // Steps back 2 over a surrogate pair or a GBK double-byte character. For example, with "a"
    // then a two-byte character at 1..2, PrevChar(3) sees Snap(2) == 1, not 2, and returns 1. When
    // pos is past the end, it simply steps back 1.
    int PrevChar(int pos) const {
        if (pos <= 0) {
            return 0;
        }
        if (size() >= pos && pos >= 2 &&
            ((!wide() && Snap(pos - 1) != pos - 1) || (wide() && at(pos - 1) >= 0xDC00 && at(pos - 1) < 0xE000))) {
            return pos - 2;
        }
        return pos - 1;
    }
    // Returns [from, to) as GBK, converting wide text. Callers pass boundaries from Snap or from
    // the selection.
    std::string Narrow(int from, int to) const {
        if (wide()) {
            return platform::text::Utf16ToGbk(
                w->wtext.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)));
        }
        return w->text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    }
    // Converts the insertion into the window's encoding. ReplaceSelection calls it with TableMutex
    // held.
    void Replace(int from, int to, const NewText& t) {
        if (wide()) {
            w->wtext.replace(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from), t.Wide());
        } else {
            w->text.replace(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from), t.Narrow());
        }
    }
    // Size of the insertion in this window's units, used both for the limit check and to place the
    // caret after it.
    int Units(const NewText& t) const {
        return wide() ? static_cast<int>(t.Wide().size()) : static_cast<int>(t.Narrow().size());
    }
    // The text cut to at most room units of this window, never inside a character.
    NewText Fit(const NewText& t, int room) const {
        room = std::max(room, 0);
        if (!wide()) {
            return NewText(platform::text::TruncateGbk(t.Narrow(), static_cast<std::size_t>(room)));
        }
        std::u16string units = t.Wide();
        if (static_cast<int>(units.size()) > room) {
            std::size_t n = static_cast<std::size_t>(room);
            // A cut that would end on a lone high surrogate drops that unit too, so the result can
            // be one shorter than room. For example, room 3 on "ab" plus a pair gives n 3, and
            // units[2] is high, so 2 units are kept.
            if (n > 0 && units[n - 1] >= 0xD800 && units[n - 1] < 0xDC00) {
                --n;
            }
            units.resize(n);
        }
        return NewText(std::u16string_view(units));
    }
    // Start of every line.
    std::vector<int> LineStarts() const {
        std::vector<int> starts{0};
        for (int i = 0; i < size(); ++i) {
            // "\r\n" counts as one break, and the next line starts two units later. A lone '\r' or
            // '\n' also ends a line. For example, "a\r\nb" gives {0, 3}. The vector always has at
            // least one entry, so empty text has one line.
            if (at(i) == '\r' && i + 1 < size() && at(i + 1) == '\n') {
                starts.push_back(i + 2);
                ++i;
            } else if (at(i) == '\n' || at(i) == '\r') {
                starts.push_back(i + 1);
            }
        }
        return starts;
    }
    // Stops before the break, so a line's length never includes "\r\n".
    int LineEnd(int start) const {
        int i = start;
        while (i < size() && at(i) != '\r' && at(i) != '\n') {
            ++i;
        }
        return i;
    }
};

TextRef Text(HWND hwnd) { return TextRef{Find(hwnd)}; }

// Index of the last line start at or before pos, so a position exactly at a start belongs to that
// line. For example, with starts {0, 3}, pos 3 gives 1 and pos 2 gives 0.
int LineOf(const std::vector<int>& starts, int pos) {
    auto it = std::upper_bound(starts.begin(), starts.end(), pos);
    return static_cast<int>(it - starts.begin()) - 1;
}

DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)); }

// At least 1, so the divisions in VisibleLines and CharFromPos never divide by zero.
int LineHeight(HWND hwnd) {
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(hwnd, WM_GETFONT, 0, 0));
    return std::max(GetFontInfo(font).pixelHeight, 1);
}

// Counts whole lines that fit the client height, at least one. For example, a 100-pixel client
// with 16-pixel lines gives 6.
int VisibleLines(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    return std::max(1, static_cast<int>(r.bottom) / LineHeight(hwnd));
}

// A rich edit sends EN_CHANGE or EN_UPDATE only when its event mask has the matching bit. Other
// codes, and every code from a plain edit, always go to the parent.
void Notify(HWND hwnd, EditData& data, UINT code) {
    if (data.rich) {
        DWORD needed = code == EN_CHANGE ? ENM_CHANGE : code == EN_UPDATE ? ENM_UPDATE : 0;
        if (needed && !(data.eventMask & needed)) {
            return;
        }
    }
    NotifyParentCommand(hwnd, code);
}

// Sent only by rich edits whose mask has ENM_SELCHANGE. The record carries the range and marks it
// SEL_EMPTY or SEL_TEXT.
void NotifySelection(HWND hwnd, EditData& data) {
    if (!data.rich || !(data.eventMask & ENM_SELCHANGE)) {
        return;
    }
    SELCHANGE record;
    record.chrg.cpMin = data.selStart;
    record.chrg.cpMax = data.selEnd;
    record.seltyp = data.selStart == data.selEnd ? SEL_EMPTY : SEL_TEXT;
    NotifyParent(hwnd, record.nmhdr, EN_SELCHANGE);
}

// Sets the selection; reports a change to a rich edit's parent when it asked for it.
void Select(HWND hwnd, EditData& data, int start, int end, bool notify = true) {
    auto text = Text(hwnd);
    int size = text.size();
    if (start < 0) {
        // -1 removes the selection and leaves the caret where the selection began.
        start = end = std::min(data.selStart, data.selEnd);
    }
    // A negative end, or one past the text, means the end of the text, so EM_SETSEL(0, -1) selects
    // everything.
    if (end < 0 || end > size) {
        end = size;
    }
    // Both ends are snapped before the swap, and the change test runs after normalising, so a
    // request that lands on the current selection sends no notice.
    start = text.Snap(start);
    end = text.Snap(end);
    if (start > end) {
        std::swap(start, end);
    }
    bool changed = start != data.selStart || end != data.selEnd;
    data.selStart = start;
    data.selEnd = end;
    if (changed && notify) {
        NotifySelection(hwnd, data);
    }
}

void ScrollCaret(HWND hwnd, EditData& data) {
    auto starts = Text(hwnd).LineStarts();
    int line = LineOf(starts, data.selEnd);
    int visible = VisibleLines(hwnd);
    if (line < data.firstLine) {
        data.firstLine = line;
    } else if (line >= data.firstLine + visible) {
        data.firstLine = line - visible + 1;
    }
}

void ReplaceSelection(HWND hwnd, EditData& data, const NewText& text_, bool notify) {
    auto text = Text(hwnd);
    int start = data.selStart;
    int end = data.selEnd;
    NewText insert = text_;
    // Room is the limit minus whatever text remains once the selection is removed. For example,
    // limit 10, size 8 and a 2-unit selection give room 4. EN_MAXTEXT is sent whenever the
    // insertion is trimmed, even down to nothing.
    int room = data.limit - (text.size() - (end - start));
    if (text.Units(insert) > room) {
        // Never more than the limit, and never half a character.
        insert = text.Fit(insert, room);
        if (notify) {
            NotifyParentCommand(hwnd, EN_MAXTEXT);
        }
    }
    {
        // The text changes under TableMutex, the same lock held while WM_NCCREATE attaches the
        // control data.
        std::lock_guard lock(TableMutex());
        text.Replace(start, end, insert);
    }
    // Set on every call, even when nothing was removed or inserted, as with Backspace at position
    // 0.
    data.modified = true;
    // The caret goes just after the inserted text, measured in window units, and the selection
    // collapses onto it.
    int caret = start + text.Units(insert);
    data.selStart = data.selEnd = caret;
    ScrollCaret(hwnd, data);
    // The parent sees EN_UPDATE, then EN_CHANGE, then the selection change, each filtered by
    // Notify or NotifySelection.
    if (notify) {
        Notify(hwnd, data, EN_UPDATE);
        Notify(hwnd, data, EN_CHANGE);
        NotifySelection(hwnd, data);
    }
}

// Reads the style bit that EM_SETREADONLY toggles, so read-only is checked fresh on every edit.
bool ReadOnly(HWND hwnd) { return (Style(hwnd) & ES_READONLY) != 0; }

// Changes only ASCII letters; other UTF-16 units pass through unchanged.
std::u16string AsciiCase(std::u16string text, bool upper) {
    for (char16_t& c : text) {
        if (upper && c >= u'a' && c <= u'z') {
            c = static_cast<char16_t>(c - u'a' + u'A');
        } else if (!upper && c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
    }
    return text;
}

void InsertTyped(HWND hwnd, EditData& data, NewText chars) {
    DWORD style = Style(hwnd);
    // The whole insertion is refused with a beep if any GBK byte falls outside '0' to '9'. This
    // includes the "\r\n" from Enter, a tab and any double-byte character.
    if (style & ES_NUMBER) {
        for (char c : chars.Narrow()) {
            if (c < '0' || c > '9') {
                MessageBeep(0);
                return;
            }
        }
    }
    // When both case styles are set, upper case wins. Wide input uses AsciiCase, and narrow input
    // uses the GBK case helpers.
    if (style & (ES_UPPERCASE | ES_LOWERCASE)) {
        bool upper = (style & ES_UPPERCASE) != 0;
        if (chars.isWide) {
            chars = NewText(std::u16string_view(AsciiCase(chars.wide, upper)));
        } else {
            chars = NewText(upper ? platform::text::GbkToUpper(chars.gbk) : platform::text::GbkToLower(chars.gbk));
        }
    }
    ReplaceSelection(hwnd, data, chars, true);
}

// True only when the parent has a window record marked as a dialog.
bool InsideDialog(HWND hwnd) {
    auto p = Find(GetParent(hwnd));
    return p && p->isDialog;
}

void CharMessage(HWND hwnd, EditData& data, WPARAM ch) {
    bool multiline = (Style(hwnd) & ES_MULTILINE) != 0;
    switch (ch) {
        case 1:  // Ctrl+A
            Select(hwnd, data, 0, -1);
            return;
        // Ctrl+C, Ctrl+V and Ctrl+X arrive as control codes 3, 22 and 24. They become the
        // clipboard messages, sent to this same window and handled in CommonEditProc.
        case 3:
            SendMessageA(hwnd, WM_COPY_, 0, 0);
            return;
        case 22:
            SendMessageA(hwnd, WM_PASTE_, 0, 0);
            return;
        case 24:
            SendMessageA(hwnd, WM_CUT_, 0, 0);
            return;
        case VK_BACK:
            if (ReadOnly(hwnd)) {
                return;
            }
            // With no selection, Backspace first widens the selection back by one whole character,
            // so ReplaceSelection deletes it.
            if (data.selStart == data.selEnd) {
                data.selStart = Text(hwnd).PrevChar(data.selStart);
            }
            ReplaceSelection(hwnd, data, "", true);
            return;
        case VK_ESCAPE:
            return;
        case '\r':
            // Enter inserts a line break only in a writable multi-line edit, and inside a dialog
            // only with ES_WANTRETURN. Otherwise KeyDown's VK_RETURN handles it.
            if (!multiline || ReadOnly(hwnd) || (!(Style(hwnd) & ES_WANTRETURN) && InsideDialog(hwnd))) {
                return;
            }
            InsertTyped(hwnd, data, NewText("\r\n"));
            return;
        case '\t':
            // Tab inserts a tab only in a writable multi-line edit outside a dialog. Inside a
            // dialog, KeyDown moves focus instead.
            if (multiline && !ReadOnly(hwnd) && !InsideDialog(hwnd)) {
                InsertTyped(hwnd, data, NewText("\t"));
            }
            return;
        default:
            break;
    }
    // Any other control code below space is dropped, as is every printable character in a
    // read-only edit.
    if (ReadOnly(hwnd) || ch < 0x20) {
        return;
    }
    // A wide call inserts one UTF-16 unit per message, so each half of a surrogate pair is
    // inserted on its own.
    if (IsWideCall()) {
        char16_t c = static_cast<char16_t>(ch);
        InsertTyped(hwnd, data, NewText(std::u16string_view(&c, 1)));
        return;
    }
    unsigned char byte = static_cast<unsigned char>(ch);
    // A held lead byte pairs with this byte, whatever its value. pendingLead is cleared before the
    // insert, so a refused pair is not retried.
    if (data.pendingLead >= 0) {
        std::string pair{static_cast<char>(data.pendingLead), static_cast<char>(byte)};
        data.pendingLead = -1;
        InsertTyped(hwnd, data, NewText(pair));
        return;
    }
    // A lead byte waits in pendingLead for the next WM_CHAR, so a GBK character is inserted whole
    // or not at all.
    if (platform::text::IsGbkLeadByte(byte)) {
        data.pendingLead = byte;
        return;
    }
    InsertTyped(hwnd, data, NewText(std::string(1, static_cast<char>(byte))));
}

void KeyDown(HWND hwnd, EditData& data, WPARAM key) {
    auto text = Text(hwnd);
    bool multiline = (Style(hwnd) & ES_MULTILINE) != 0;
    switch (key) {
        case VK_DELETE:
            if (ReadOnly(hwnd)) {
                return;
            }
            if (data.selStart == data.selEnd) {
                // With no selection, Delete widens the selection over the next character. At the
                // end, CharLength is 0, so nothing is removed.
                data.selEnd = data.selStart + text.CharLength(data.selStart);
            }
            ReplaceSelection(hwnd, data, "", true);
            return;
        case VK_LEFT:
            // Left and Right both collapse the selection: Left to one character before selStart,
            // Right to one after selEnd. Home and End go to the ends of the whole text, not the
            // current line.
            Select(hwnd, data, text.PrevChar(data.selStart), text.PrevChar(data.selStart));
            return;
        case VK_RIGHT: {
            int to = data.selEnd + text.CharLength(data.selEnd);
            Select(hwnd, data, to, to);
            return;
        }
        case VK_HOME:
            Select(hwnd, data, 0, 0);
            return;
        case VK_END:
            Select(hwnd, data, text.size(), text.size());
            return;
        case VK_TAB:
            // A multi-line edit wants every key, so it passes Tab on to its dialog itself.
            if (multiline && InsideDialog(hwnd)) {
                // Because WM_GETDLGCODE asks for every key, Tab reaches here. wParam 1 asks the
                // dialog for the previous control when Shift is held.
                SendMessageA(GetParent(hwnd), WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0 ? 1 : 0, 0);
            }
            return;
        case VK_ESCAPE:
            // A multi-line edit in a dialog closes the dialog, as the desktop's edit does.
            if (multiline && InsideDialog(hwnd)) {
                PostMessageA(GetParent(hwnd), WM_CLOSE, 0, 0);
            }
            return;
        case VK_RETURN:
            // Without ES_WANTRETURN inside a dialog, Enter presses the dialog's default button by
            // sending WM_COMMAND with the id from DM_GETDEFID's low word.
            if (multiline && !(Style(hwnd) & ES_WANTRETURN) && InsideDialog(hwnd)) {
                HWND dialog = GetParent(hwnd);
                int id = LOWORD(SendMessageA(dialog, DM_GETDEFID, 0, 0));
                SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
            }
            return;
        default:
            return;
    }
}

// x is the width of the GBK text from the line start to pos, less firstColumn. y is the line's
// distance from firstLine times the line height, negative above the view.
POINT PosFromChar(HWND hwnd, const EditData& data, int pos) {
    auto text = Text(hwnd);
    auto starts = text.LineStarts();
    pos = std::clamp(pos, 0, text.size());
    int line = LineOf(starts, pos);
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(hwnd, WM_GETFONT, 0, 0));
    int x = TextWidth(font, text.Narrow(starts[static_cast<std::size_t>(line)], pos));
    return POINT{x - data.firstColumn, (line - data.firstLine) * LineHeight(hwnd)};
}

// Picks the line from y, clamped to the existing lines, then walks characters until x falls left
// of the midpoint of the next one. For example, with 8-pixel characters and x 11, the first
// midpoint 4 is passed, the second midpoint 12 is not, and pos is 1. Each step measures again from
// the line start.
int CharFromPos(HWND hwnd, const EditData& data, POINT pt) {
    auto text = Text(hwnd);
    auto starts = text.LineStarts();
    int line = std::clamp(data.firstLine + pt.y / LineHeight(hwnd), 0, static_cast<int>(starts.size()) - 1);
    int start = starts[static_cast<std::size_t>(line)];
    int end = text.LineEnd(start);
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(hwnd, WM_GETFONT, 0, 0));
    int x = pt.x + data.firstColumn;
    int pos = start;
    while (pos < end) {
        int next = pos + text.CharLength(pos);
        int mid = (TextWidth(font, text.Narrow(start, pos)) + TextWidth(font, text.Narrow(start, next))) / 2;
        if (x < mid) {
            break;
        }
        pos = next;
    }
    return pos;
}

// Anything above space counts, so punctuation joins a word, and so does every byte from 0x80 up
// and every non-ASCII unit.
bool IsWordChar(int c) { return c > ' ' && c != '\r' && c != '\n'; }

void SelectWordAt(HWND hwnd, EditData& data, int pos) {
    auto text = Text(hwnd);
    int size = text.size();
    pos = text.Snap(pos);
    int start = pos;
    int end = pos;
    if (pos < size && IsWordChar(text.at(pos))) {
        while (start > 0 && IsWordChar(text.at(text.PrevChar(start)))) {
            start = text.PrevChar(start);
        }
        while (end < size && IsWordChar(text.at(end))) {
            end += text.CharLength(end);
        }
        // Spaces and tabs after the word are taken into the selection as well.
        while (end < size && (text.at(end) == ' ' || text.at(end) == '\t')) {
            ++end;
        }
    } else if (pos < size && text.at(pos) != '\r' && text.at(pos) != '\n') {
        end = pos + 1;
    }
    Select(hwnd, data, start, end);
}

// Copies at most size units: wide text is cut by units, and GBK by the longest prefix that does
// not split a character. No terminator is written. It returns the count copied, or 0 for a null
// buffer.
LRESULT CopyOut(const std::string& gbk, const std::u16string& wide, bool wideCall, LPARAM buffer, int size) {
    if (wideCall) {
        auto* out = reinterpret_cast<char16_t*>(buffer);
        if (!out) {
            return 0;
        }
        std::size_t n = std::min(wide.size(), static_cast<std::size_t>(std::max(size, 0)));
        std::copy(wide.begin(), wide.begin() + static_cast<std::ptrdiff_t>(n), out);
        return static_cast<LRESULT>(n);
    }
    auto* out = reinterpret_cast<char*>(buffer);
    if (!out) {
        return 0;
    }
    std::size_t n = platform::text::GbkFitLength(gbk, static_cast<std::size_t>(std::max(size, 0)));
    std::memcpy(out, gbk.data(), n);
    return static_cast<LRESULT>(n);
}

LRESULT CommonEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool rich) {
    auto self = Find(hwnd);
    if (!self) {
        return 0;
    }
    // Creates the control data with the default format and attaches it under TableMutex. Later
    // messages find it through dynamic_cast, and a window whose data is not EditData gets only
    // DefWindowProcA.
    if (msg == WM_NCCREATE) {
        auto data = std::make_unique<EditData>();
        data->rich = rich;
        data->format.dwMask = CFM_SIZE | CFM_FACE | CFM_COLOR | CFM_CHARSET;
        data->format.yHeight = 180;
        data->format.dwEffects = CFE_AUTOCOLOR;
        data->format.bCharSet = 134;
        std::strcpy(data->format.szFaceName, "\xCB\xCE\xCC\xE5");  // the usual CJK face, in GBK
        std::lock_guard lock(TableMutex());
        self->data = std::move(data);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    auto* data = dynamic_cast<EditData*>(self->data.get());
    if (!data) {
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    auto text = Text(hwnd);
    switch (msg) {
        case WM_GETDLGCODE: {
            // A multi-line edit asks for every key, so Enter, Tab and Escape reach KeyDown instead
            // of the dialog.
            LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
            if (Style(hwnd) & ES_MULTILINE) {
                code |= DLGC_WANTALLKEYS;
            }
            return code;
        }
        // After the default text handling stores the text, the selection, scroll position and
        // modified flag reset. EN_UPDATE and EN_CHANGE follow, and TRUE is returned whatever was
        // stored.
        case WM_SETTEXT: {
            DefaultTextMessage(hwnd, msg, wParam, lParam);
            data->selStart = data->selEnd = 0;
            data->firstLine = data->firstColumn = 0;
            data->modified = false;
            Notify(hwnd, *data, EN_UPDATE);
            Notify(hwnd, *data, EN_CHANGE);
            return TRUE;
        }
        case WM_CHAR:
            CharMessage(hwnd, *data, wParam);
            return 0;
        case WM_KEYDOWN:
            KeyDown(hwnd, *data, wParam);
            return 0;
        case WM_SETFOCUS:
            NotifyParentCommand(hwnd, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            NotifyParentCommand(hwnd, EN_KILLFOCUS);
            return 0;
        // A click takes focus and collapses the selection onto the nearest boundary under the
        // pointer.
        case WM_LBUTTONDOWN: {
            SetFocus(hwnd);
            int pos = CharFromPos(hwnd, *data, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            Select(hwnd, *data, pos, pos);
            return 0;
        }
        case WM_LBUTTONDBLCLK:
            SelectWordAt(hwnd, *data, CharFromPos(hwnd, *data, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}));
            return 0;
        case WM_COPY_:
        // The selection goes into g_clipboard as GBK, so an empty selection empties the clipboard.
        // Copying works in a read-only edit, but cut removes the text only when the edit is
        // writable.
        case WM_CUT_: {
            {
                std::lock_guard lock(g_clipboardMutex);
                g_clipboard = text.Narrow(data->selStart, data->selEnd);
            }
            if (msg == WM_CUT_ && !ReadOnly(hwnd)) {
                ReplaceSelection(hwnd, *data, "", true);
            }
            return 0;
        }
        // The clipboard is copied under its lock and inserted after the lock is released, so
        // g_clipboardMutex is not held while the parent is notified.
        case WM_PASTE_: {
            std::string clip;
            {
                std::lock_guard lock(g_clipboardMutex);
                clip = g_clipboard;
            }
            if (!ReadOnly(hwnd)) {
                ReplaceSelection(hwnd, *data, NewText(std::string_view(clip)), true);
            }
            return 0;
        }
        case WM_CLEAR_:
            if (!ReadOnly(hwnd)) {
                ReplaceSelection(hwnd, *data, "", true);
            }
            return 0;
        // The pointers receive full values, while the packed result clamps each end to 0xFFFF. For
        // example, selEnd 70000 reports 0xFFFF in the high word.
        case EM_GETSEL:
            if (wParam) {
                *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(data->selStart);
            }
            if (lParam) {
                *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(data->selEnd);
            }
            return MAKELRESULT(std::min(data->selStart, 0xFFFF), std::min(data->selEnd, 0xFFFF));
        case EM_SETSEL:
            // wParam goes through LONG_PTR so -1 reaches Select as -1 and removes the selection.
            Select(hwnd, *data, static_cast<int>(static_cast<LONG_PTR>(wParam)), static_cast<int>(lParam));
            return 0;
        case EM_EXGETSEL:
            if (auto* range = reinterpret_cast<CHARRANGE*>(lParam)) {
                range->cpMin = data->selStart;
                range->cpMax = data->selEnd;
            }
            return 0;
        case EM_EXSETSEL:
            if (auto* range = reinterpret_cast<CHARRANGE*>(lParam)) {
                Select(hwnd, *data, range->cpMin, range->cpMax);
            }
            // Returns the selection end after the change.
            return data->selEnd;
        // The caller's API, not the window's storage, decides whether lParam is read as wide or
        // narrow. A null lParam inserts nothing and so deletes the selection.
        case EM_REPLACESEL: {
            if (IsWideCall()) {
                ReplaceSelection(hwnd, *data,
                                 NewText(std::u16string_view(lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"")), true);
            } else {
                ReplaceSelection(hwnd, *data, NewText(std::string_view(lParam ? reinterpret_cast<LPCSTR>(lParam) : "")),
                                 true);
            }
            return 0;
        }
        case EM_GETLINECOUNT:
            // One line per start, so a trailing break adds an empty last line.
            return static_cast<LRESULT>(text.LineStarts().size());
        // A negative line means the line holding selEnd. A line past the last gives -1.
        case EM_LINEINDEX: {
            auto starts = text.LineStarts();
            int line = static_cast<int>(static_cast<LONG_PTR>(wParam));
            if (line < 0) {
                line = LineOf(starts, data->selEnd);
            }
            return line < static_cast<int>(starts.size()) ? starts[static_cast<std::size_t>(line)] : -1;
        }
        case EM_LINEFROMCHAR:
        case EM_EXLINEFROMCHAR: {
            // EM_EXLINEFROMCHAR takes the position in lParam. A negative position means selStart,
            // and positions past the end count as the end.
            int pos = static_cast<int>(msg == EM_EXLINEFROMCHAR ? lParam : static_cast<LONG_PTR>(wParam));
            if (pos < 0) {
                pos = data->selStart;
            }
            return LineOf(text.LineStarts(), std::min(pos, text.size()));
        }
        // Returns 0 for a negative position. Otherwise it returns the length of the line holding
        // pos, without its break.
        case EM_LINELENGTH: {
            auto starts = text.LineStarts();
            int pos = static_cast<int>(static_cast<LONG_PTR>(wParam));
            if (pos < 0) {
                return 0;
            }
            int start = starts[static_cast<std::size_t>(LineOf(starts, std::min(pos, text.size())))];
            return text.LineEnd(start) - start;
        }
        // The buffer's first WORD gives its capacity, and the line text then overwrites the buffer
        // through CopyOut, without a terminator. The count copied is returned.
        case EM_GETLINE: {
            auto starts = text.LineStarts();
            int line = static_cast<int>(wParam);
            if (!lParam || line < 0 || line >= static_cast<int>(starts.size())) {
                return 0;
            }
            int size = IsWideCall() ? *reinterpret_cast<WORD*>(lParam) : *reinterpret_cast<WORD*>(lParam);
            int start = starts[static_cast<std::size_t>(line)];
            int end = text.LineEnd(start);
            std::string gbk = text.Narrow(start, end);
            return CopyOut(gbk, platform::text::GbkToUtf16(gbk), IsWideCall(), lParam, size);
        }
        // Always copies narrow text, with the capacity taken as the selection's own size, then
        // writes a terminator after the copied bytes.
        case EM_GETSELTEXT: {
            std::string gbk = text.Narrow(data->selStart, data->selEnd);
            LRESULT n = CopyOut(gbk, {}, false, lParam, static_cast<int>(gbk.size()));
            if (lParam) {
                reinterpret_cast<char*>(lParam)[n] = '\0';
            }
            return n;
        }
        // A negative cpMax means the end of the text. Reversed or empty ranges give an empty,
        // terminated string. The GBK byte count is returned.
        case EM_GETTEXTRANGE: {
            auto* range = reinterpret_cast<TEXTRANGEA*>(lParam);
            if (!range || !range->lpstrText) {
                return 0;
            }
            int from = text.Snap(range->chrg.cpMin);
            int to = range->chrg.cpMax < 0 ? text.size() : text.Snap(range->chrg.cpMax);
            std::string gbk = from < to ? text.Narrow(from, to) : std::string();
            std::memcpy(range->lpstrText, gbk.data(), gbk.size());
            range->lpstrText[gbk.size()] = '\0';
            return static_cast<LRESULT>(gbk.size());
        }
        case EM_GETTEXTLENGTHEX:
            // Returns the size in window units, whatever flags are passed.
            return text.size();
        case EM_LIMITTEXT:
            // Zero restores the default limit, and larger values are capped at it. Text already
            // longer than the limit is kept.
            data->limit = wParam == 0 ? 0x7FFFFFFE : static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE));
            return 0;
        case EM_GETLIMITTEXT:
            return data->limit;
        case EM_GETMODIFY:
            return data->modified;
        case EM_SETMODIFY:
            data->modified = wParam != 0;
            return 0;
        case EM_SETREADONLY: {
            DWORD style = Style(hwnd);
            // Flips ES_READONLY in the style, which every edit path reads through ReadOnly.
            SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(wParam ? style | ES_READONLY : style & ~ES_READONLY));
            return TRUE;
        }
        case EM_SCROLLCARET:
            ScrollCaret(hwnd, *data);
            return TRUE;
        case EM_LINESCROLL: {
            int lines = static_cast<int>(text.LineStarts().size());
            // lParam scrolls lines, clamped to the existing lines. wParam shifts firstColumn,
            // which never goes below 0.
            data->firstLine = std::clamp(data->firstLine + static_cast<int>(lParam), 0, std::max(lines - 1, 0));
            data->firstColumn = std::max(0, data->firstColumn + static_cast<int>(static_cast<LONG_PTR>(wParam)));
            return TRUE;
        }
        case EM_GETFIRSTVISIBLELINE:
            return data->firstLine;
        case EM_POSFROMCHAR_: {
            // A rich edit takes the position in lParam and writes the point through wParam. A
            // plain edit, or a rich edit with null wParam, returns x and y packed.
            POINT pt = PosFromChar(hwnd, *data, static_cast<int>(rich ? lParam : static_cast<LONG_PTR>(wParam)));
            if (rich && wParam) {
                *reinterpret_cast<POINT*>(wParam) = pt;
                return 0;
            }
            return MAKELRESULT(pt.x, pt.y);
        }
        case EM_CHARFROMPOS_: {
            // A rich edit reads the point through lParam and returns the position alone. A plain
            // edit unpacks the coordinates and returns the position in the low word and its line
            // in the high word.
            POINT pt =
                rich ? *reinterpret_cast<const POINT*>(lParam) : POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            int pos = CharFromPos(hwnd, *data, pt);
            if (rich) {
                return pos;
            }
            return MAKELRESULT(pos, LineOf(text.LineStarts(), pos));
        }
        case EM_SETEVENTMASK: {
            DWORD old = data->eventMask;
            data->eventMask = static_cast<DWORD>(lParam);
            // Returns the mask being replaced.
            return static_cast<LRESULT>(old);
        }
        case EM_GETEVENTMASK:
            return static_cast<LRESULT>(data->eventMask);
        case EM_SETBKGNDCOLOR: {
            COLORREF old = data->background;
            // Nonzero wParam picks the system window colour, and zero takes the colour in lParam.
            data->background = wParam ? GetSysColor(COLOR_WINDOW) : static_cast<COLORREF>(lParam);
            return static_cast<LRESULT>(old);
        }
        case EM_SETCHARFORMAT: {
            auto* format = reinterpret_cast<const CHARFORMATA*>(lParam);
            if (!format) {
                return 0;
            }
            // Every range shares the default format here: nothing is drawn per character.
            CHARFORMATA merged = data->format;
            DWORD mask = format->dwMask;
            merged.dwMask |= mask;
            constexpr DWORD effectBits = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED;
            // Only the effect bits named in the mask are replaced. For example, mask CFM_BOLD with
            // dwEffects 0 clears bold and leaves italic as it was.
            merged.dwEffects = (merged.dwEffects & ~(mask & effectBits)) | (format->dwEffects & mask & effectBits);
            if (mask & CFM_COLOR) {
                // CFE_AUTOCOLOR follows CFM_COLOR rather than the effect bits, so setting a colour
                // can turn automatic colour on or off.
                merged.dwEffects = (merged.dwEffects & ~CFE_AUTOCOLOR) | (format->dwEffects & CFE_AUTOCOLOR);
                merged.crTextColor = format->crTextColor;
            }
            if (mask & CFM_SIZE)
                merged.yHeight = format->yHeight;
            if (mask & CFM_OFFSET)
                merged.yOffset = format->yOffset;
            if (mask & CFM_CHARSET)
                merged.bCharSet = format->bCharSet;
            if (mask & CFM_FACE) {
                // The face name is copied whole and then forced to end within LF_FACESIZE.
                std::memcpy(merged.szFaceName, format->szFaceName, sizeof merged.szFaceName);
                merged.szFaceName[LF_FACESIZE - 1] = '\0';
                merged.bPitchAndFamily = format->bPitchAndFamily;
            }
            data->format = merged;
            return TRUE;
        }
        case EM_GETCHARFORMAT: {
            auto* format = reinterpret_cast<CHARFORMATA*>(lParam);
            if (!format) {
                return 0;
            }
            *format = data->format;
            return static_cast<LRESULT>(data->format.dwMask);
        }
        default:
            return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Plain edit controls: the event mask is ignored, and POSFROMCHAR and CHARFROMPOS use packed
    // arguments.
    return CommonEditProc(hwnd, msg, wParam, lParam, false);
}

LRESULT RichEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Rich edit controls: notices follow the event mask, and POSFROMCHAR and CHARFROMPOS use point
    // pointers.
    return CommonEditProc(hwnd, msg, wParam, lParam, true);
}

}  // namespace platform::ui::detail

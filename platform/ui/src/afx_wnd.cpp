// CWnd: attachment to windows, message routing through the maps, and the window calls.
#include "platform/ui/afx_wnd.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/text/encoding.h"
#include "platform/text/format.h"
#include "platform/ui/afx_data_exchange.h"
#include "platform/ui/answer_source.h"
#include "platform/ui/dialog_manager.h"
#include "platform/ui/window_system.h"
#include "window_system.h"

namespace {

// The mutex is recursive because `FromHandle` holds it while calling `FromHandlePermanent`, which
// locks it again.
std::recursive_mutex g_mutex;
// Maps each attached handle to its object. The map is allocated once and never freed, so it still
// works while objects are destroyed during static teardown.
std::map<HWND, CWnd*>& Permanent() {
    static auto* map = new std::map<HWND, CWnd*>();
    return *map;
}
// Owns the wrappers that `FromHandle` makes for windows that have no attached object. An entry is
// removed by `DropTemporary` when its window is destroyed.
std::map<HWND, std::unique_ptr<CWnd>>& Temporary() {
    static auto* map = new std::map<HWND, std::unique_ptr<CWnd>>();
    return *map;
}

struct CurrentMessage {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};
// A per-thread stack of the messages now inside `AfxWndProc`, pushed and popped around each call.
// Nested sends stack up, and `Default` replays the innermost one.
thread_local std::vector<CurrentMessage> t_messages;

// The wrapper is taken out under the lock and freed after it is released. Its handle is cleared
// first, so `~CWnd` neither detaches nor destroys a window that is already going away.
void DropTemporary(HWND hwnd) {
    std::unique_ptr<CWnd> temp;
    {
        std::lock_guard lock(g_mutex);
        auto it = Temporary().find(hwnd);
        if (it != Temporary().end()) {
            temp = std::move(it->second);
            Temporary().erase(it);
        }
    }
    if (temp) {
        temp->m_hWnd = nullptr;
    }
}

// Runs during static initialization through `g_installed`. It routes message filtering to
// `AfxPreTranslateMessage` and window destruction to `DropTemporary`.
bool InstallFramework() {
    platform::ui::SetPreTranslateFilter([](MSG* msg) -> bool { return AfxPreTranslateMessage(msg) != FALSE; });
    platform::ui::SetWindowDestroyObserver(&DropTemporary);
    return true;
}
const bool g_installed = InstallFramework();

bool IsDialogWindow(HWND hwnd) {
    auto w = platform::ui::detail::Find(hwnd);
    return w && w->isDialog;
}

}  // namespace

// A window with no attached object gets default handling. Otherwise the message is recorded for
// `Default` while the object's virtual `WindowProc` handles it.
LRESULT AfxWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    if (!wnd) {
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    t_messages.push_back(CurrentMessage{hwnd, msg, wParam, lParam});
    LRESULT result = wnd->WindowProc(msg, wParam, lParam);
    t_messages.pop_back();
    return result;
}

CWnd::CWnd() { (void)g_installed; }

// A handle whose window is already gone is only removed from the map.
CWnd::~CWnd() {
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        // The object goes first: the window is destroyed without it.
        HWND hwnd = UnsubclassWindow();
        ::DestroyWindow(hwnd);
    } else if (m_hWnd) {
        Detach();
    }
}

// Looks only at attached objects, never at temporary wrappers. Returns null for a handle that has
// no attached object.
CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
    std::lock_guard lock(g_mutex);
    auto it = Permanent().find(hwnd);
    return it == Permanent().end() ? nullptr : it->second;
}

// Returns null for a null or dead handle. Otherwise it returns the attached object, or a shared
// temporary wrapper that lives until the window is destroyed. Callers must not keep that pointer
// beyond the window's life.
CWnd* CWnd::FromHandle(HWND hwnd) {
    if (!hwnd || !::IsWindow(hwnd)) {
        return nullptr;
    }
    std::lock_guard lock(g_mutex);
    if (CWnd* wnd = FromHandlePermanent(hwnd)) {
        return wnd;
    }
    auto& temp = Temporary()[hwnd];
    if (!temp) {
        temp = std::make_unique<CWnd>();
        temp->m_hWnd = hwnd;
    }
    return temp.get();
}

// Fails for a null handle or when this object already holds one. An existing map entry for `hwnd`
// is overwritten, so `SubclassWindow` checks for one first.
BOOL CWnd::Attach(HWND hwnd) {
    if (!hwnd || m_hWnd) {
        return FALSE;
    }
    std::lock_guard lock(g_mutex);
    Permanent()[hwnd] = this;
    m_hWnd = hwnd;
    return TRUE;
}

// The entry is erased only if it still points to this object, so another object that has since
// claimed the handle keeps its entry.
HWND CWnd::Detach() {
    HWND hwnd = m_hWnd;
    if (hwnd) {
        std::lock_guard lock(g_mutex);
        auto it = Permanent().find(hwnd);
        if (it != Permanent().end() && it->second == this) {
            Permanent().erase(it);
        }
    }
    m_hWnd = nullptr;
    return hwnd;
}

// Attaching comes before the window procedure swap, so the first message through `AfxWndProc`
// already finds this object. If the old procedure was already `AfxWndProc`, the saved pointer is
// cleared so `DefWindowProc` does not call back into the same path.
BOOL CWnd::SubclassWindow(HWND hwnd) {
    if (!::IsWindow(hwnd) || FromHandlePermanent(hwnd) || !Attach(hwnd)) {
        return FALSE;
    }
    PreSubclassWindow();
    m_pfnSuper =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    if (m_pfnSuper == &AfxWndProc) {
        m_pfnSuper = nullptr;
    }
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    if (!parent) {
        return FALSE;
    }
    HWND item = ::GetDlgItem(parent->m_hWnd, static_cast<int>(id));
    return item && SubclassWindow(item);
}

// Restores the saved procedure only when there is one, then drops the map entry and returns the
// handle.
HWND CWnd::UnsubclassWindow() {
    if (m_hWnd && m_pfnSuper) {
        SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    }
    m_pfnSuper = nullptr;
    return Detach();
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }
void CWnd::PreSubclassWindow() {}
void CWnd::PostNcDestroy() {}
void CWnd::DoDataExchange(CDataExchange*) {}

// `WS_CHILD` is always added, and the last argument is not used.
BOOL CWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id, void*) {
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, nullptr);
}

// `PreCreateWindow` may change the fields or refuse, and an object that already holds a handle
// refuses too. The control ID goes in `hMenu`, as child windows expect.
BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                    UINT id, LPVOID param) {
    CREATESTRUCT cs;
    cs.dwExStyle = exStyle;
    cs.lpszClass = className;
    cs.lpszName = windowName;
    cs.style = static_cast<LONG>(style);
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = rect.right - rect.left;
    cs.cy = rect.bottom - rect.top;
    cs.hwndParent = parent ? parent->m_hWnd : nullptr;
    cs.hMenu = reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id));
    cs.lpCreateParams = param;
    if (!PreCreateWindow(cs) || m_hWnd) {
        return FALSE;
    }
    // The hook subclasses the new handle from inside creation. It is cleared right after so no
    // later window creation reaches this object.
    platform::ui::detail::SetCreateHook([this](HWND hwnd) { SubclassWindow(hwnd); });
    HWND hwnd = CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                                cs.cx, cs.cy, cs.hwndParent, cs.hMenu, AfxGetResourceHandle(), cs.lpCreateParams);
    platform::ui::detail::SetCreateHook(nullptr);
    if (!hwnd) {
        // If the hook attached a handle but creation failed, the stale entry is removed.
        if (m_hWnd) {
            Detach();
        }
        return FALSE;
    }
    return TRUE;
}

// Objects not in the map (temporary or stale) forget the handle now. Attached objects keep it
// until `OnNcDestroy` unsubclasses them.
BOOL CWnd::DestroyWindow() {
    if (!m_hWnd) {
        return FALSE;
    }
    HWND hwnd = m_hWnd;
    if (!FromHandlePermanent(hwnd)) {
        m_hWnd = nullptr;
    }
    return ::DestroyWindow(hwnd);
}

LRESULT CWnd::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessageA(m_hWnd, msg, wParam, lParam);
}
BOOL CWnd::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) const {
    return ::PostMessageA(m_hWnd, msg, wParam, lParam);
}
LRESULT CWnd::SendDlgItemMessage(int id, UINT msg, WPARAM wParam, LPARAM lParam) const {
    return ::SendDlgItemMessageA(m_hWnd, id, msg, wParam, lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

LRESULT CWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(msg, wParam, lParam, &result)) {
        result = DefWindowProc(msg, wParam, lParam);
    }
    return result;
}

LRESULT CWnd::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper) {
        return CallWindowProcA(m_pfnSuper, m_hWnd, msg, wParam, lParam);
    }
    return ::DefWindowProcA(m_hWnd, msg, wParam, lParam);
}

// Returns 0 when called outside any `AfxWndProc` call on this thread. It uses the innermost
// message, whichever object is handling it.
LRESULT CWnd::Default() {
    if (t_messages.empty()) {
        return 0;
    }
    CurrentMessage m = t_messages.back();
    return DefWindowProc(m.msg, m.wParam, m.lParam);
}

// Walks this map and then each base map. Each entry array ends with an entry whose `call` is null.
// Command and notify messages, and their reflected forms, must also match the code and fall in the
// ID range. The first matching entry's result is final, so a handler that returns false ends the
// search as unhandled.
bool CWnd::Dispatch(const MessageMap* map, UINT msg, UINT code, UINT id, WPARAM wParam, LPARAM lParam,
                    LRESULT& result) {
    for (; map; map = map->base ? map->base() : nullptr) {
        for (const MessageMapEntry* e = map->entries; e && e->call; ++e) {
            if (e->message != msg) {
                continue;
            }
            if (msg == WM_COMMAND || msg == WM_NOTIFY || msg == kReflectBase + WM_COMMAND ||
                msg == kReflectBase + WM_NOTIFY) {
                if (e->code != code || id < e->firstId || id > e->lastId) {
                    continue;
                }
            }
            return e->call(this, wParam, lParam, result);
        }
    }
    return false;
}

// Command and notify messages go to `OnCommand` and `OnNotify`. Every other message is dispatched
// through the map with code and ID 0.
BOOL CWnd::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    LRESULT r = 0;
    bool handled = false;
    if (msg == WM_COMMAND) {
        handled = OnCommand(wParam, lParam) != FALSE;
    } else if (msg == WM_NOTIFY) {
        handled = OnNotify(wParam, lParam, &r) != FALSE;
    } else {
        if (msg == WM_DRAWITEM || msg == WM_MEASUREITEM) {
            // Owner-drawn controls answer these themselves when they reflect them.
            UINT id = static_cast<UINT>(wParam);
            // The control is taken from the `DRAWITEMSTRUCT` when there is one; otherwise the
            // control ID in `wParam` is looked up among the dialog items.
            HWND child = msg == WM_DRAWITEM && lParam ? reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->hwndItem
                                                      : ::GetDlgItem(m_hWnd, static_cast<int>(id));
            if (CWnd* control = FromHandlePermanent(child);
                control && control != this && control->OnChildNotify(msg, wParam, lParam, &r)) {
                if (result) {
                    *result = TRUE;
                }
                return TRUE;
            }
        }
        handled = Dispatch(GetMessageMap(), msg, 0, 0, wParam, lParam, r);
    }
    if (handled && result) {
        *result = r;
    }
    return handled;
}

// Dispatches the reflected form `kReflectBase + msg`, using this control's own ID. The code comes
// from the `NMHDR` for notify messages and from the high word for commands; it is 0 for anything
// else.
BOOL CWnd::OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    LRESULT r = 0;
    UINT code = 0;
    if (msg == WM_NOTIFY && lParam) {
        code = reinterpret_cast<NMHDR*>(lParam)->code;
    } else if (msg == WM_COMMAND) {
        code = HIWORD(wParam);
    }
    bool handled =
        Dispatch(GetMessageMap(), kReflectBase + msg, code, static_cast<UINT>(GetDlgCtrlID()), wParam, lParam, r);
    if (handled && result) {
        *result = r;
    }
    return handled;
}

// The low word holds the ID and the high word the notification code. A null `lParam` means the
// command did not come from a control, so no reflection is tried.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    UINT id = LOWORD(wParam);
    UINT code = HIWORD(wParam);
    HWND control = reinterpret_cast<HWND>(lParam);
    if (control) {
        // The control that sent the notification may handle it itself.
        if (CWnd* child = FromHandlePermanent(control); child && child != this) {
            LRESULT ignored = 0;
            if (child->OnChildNotify(WM_COMMAND, wParam, lParam, &ignored)) {
                return TRUE;
            }
        }
    }
    LRESULT result = 0;
    return Dispatch(GetMessageMap(), WM_COMMAND, code, id, wParam, lParam, result);
}

// The child's reflected handling comes first. If the child does not handle it, the parent's map
// sees the header's code and `idFrom`.
BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header) {
        return FALSE;
    }
    if (CWnd* child = FromHandlePermanent(header->hwndFrom); child && child != this) {
        if (child->OnChildNotify(WM_NOTIFY, header->idFrom, lParam, result)) {
            return TRUE;
        }
    }
    LRESULT r = 0;
    bool handled = Dispatch(GetMessageMap(), WM_NOTIFY, header->code, static_cast<UINT>(header->idFrom), header->idFrom,
                            lParam, r);
    if (handled && result) {
        *result = r;
    }
    return handled;
}

const MessageMap* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

// The base is null, so CWnd ends every map chain. `ThisClass` is used by the entry macro.
const MessageMap* CWnd::GetThisMessageMap() {
    using ThisClass = CWnd;
    static const MessageMapEntry entries[] = {ON_WM_NCDESTROY() MessageMapEntry{}};
    static const MessageMap map{nullptr, entries};
    return &map;
}

// Returns FALSE when the exchange object reports a failure.
BOOL CWnd::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return dx.Failed() ? FALSE : TRUE;
}

void CWnd::SetWindowText(LPCSTR text) { ::SetWindowTextA(m_hWnd, text); }
void CWnd::SetWindowText(LPCWSTR text) { ::SetWindowTextW(m_hWnd, text); }
// The buffer holds `length` bytes plus the terminator that `std::string` keeps. `ReleaseBuffer()`
// then cuts at the first NUL, so text shorter than the first measure comes out right.
void CWnd::GetWindowText(CString& text) const {
    int length = ::GetWindowTextLengthA(m_hWnd);
    char* buffer = text.GetBufferSetLength(length);
    ::GetWindowTextA(m_hWnd, buffer, length + 1);
    text.ReleaseBuffer();
}
// The result is resized to the count the call returns; a negative count is treated as 0.
void CWnd::GetWindowText(std::u16string& text) const {
    int length = ::GetWindowTextLengthW(m_hWnd);
    text.assign(static_cast<std::size_t>(length) + 1, u'\0');
    int n = ::GetWindowTextW(m_hWnd, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(std::max(n, 0)));
}
int CWnd::GetWindowText(LPSTR buffer, int size) const { return ::GetWindowTextA(m_hWnd, buffer, size); }
int CWnd::GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }
void CWnd::SetDlgItemText(int id, LPCSTR text) { ::SetDlgItemTextA(m_hWnd, id, text); }
void CWnd::SetDlgItemText(int id, LPCWSTR text) { ::SetDlgItemTextW(m_hWnd, id, text); }
// The item's text is read through `FromHandle`, which can make a temporary wrapper for it.
int CWnd::GetDlgItemText(int id, std::u16string& text) const {
    text.clear();
    if (HWND item = ::GetDlgItem(m_hWnd, id)) {
        FromHandle(item)->GetWindowText(text);
    }
    return static_cast<int>(text.size());
}
int CWnd::GetDlgItemText(int id, CString& text) const {
    text.Empty();
    if (HWND item = ::GetDlgItem(m_hWnd, id)) {
        FromHandle(item)->GetWindowText(text);
    }
    return text.GetLength();
}
int CWnd::GetDlgItemText(int id, LPSTR buffer, int size) const {
    return static_cast<int>(::GetDlgItemTextA(m_hWnd, id, buffer, size));
}
void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned) { ::SetDlgItemInt(m_hWnd, id, value, isSigned); }
UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const {
    return ::GetDlgItemInt(m_hWnd, id, translated, isSigned);
}
void CWnd::CheckDlgButton(int id, UINT check) { ::CheckDlgButton(m_hWnd, id, check); }
UINT CWnd::IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }
void CWnd::CheckRadioButton(int firstId, int lastId, int checkId) {
    ::CheckRadioButton(m_hWnd, firstId, lastId, checkId);
}

CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
void CWnd::GetDlgItem(int id, HWND* out) const {
    if (out) {
        *out = ::GetDlgItem(m_hWnd, id);
    }
}
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
// Uses the owner window when there is one, and the parent otherwise.
CWnd* CWnd::GetOwner() const {
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    return FromHandle(owner ? owner : ::GetParent(m_hWnd));
}
CWnd* CWnd::SetParent(CWnd* parent) { return FromHandle(::SetParent(m_hWnd, parent ? parent->m_hWnd : nullptr)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }
BOOL CWnd::EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
BOOL CWnd::ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::IsWindow() const { return ::IsWindow(m_hWnd); }
DWORD CWnd::GetStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_STYLE)); }
DWORD CWnd::GetExStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_EXSTYLE)); }
// Returns FALSE when the style would not change. The last argument is not used. Example: style 0x3
// with remove 0x1 and add 0x4 gives 0x6.
BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT) {
    DWORD style = GetStyle();
    DWORD next = (style & ~remove) | add;
    if (next == style) {
        return FALSE;
    }
    ::SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG>(next));
    return TRUE;
}
BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT) {
    DWORD style = GetExStyle();
    DWORD next = (style & ~remove) | add;
    if (next == style) {
        return FALSE;
    }
    ::SetWindowLongA(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(next));
    return TRUE;
}
void CWnd::SetFont(HFONT font, BOOL redraw) { SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw); }
HFONT CWnd::GetFont() const { return reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)); }
BOOL CWnd::EnableToolTips(BOOL) { return TRUE; }

void CWnd::MoveWindow(int x, int y, int cx, int cy, BOOL repaint) { ::MoveWindow(m_hWnd, x, y, cx, cy, repaint); }
void CWnd::MoveWindow(LPCRECT rect, BOOL repaint) {
    if (rect) {
        ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
    }
}
BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
    HWND after = insertAfter ? insertAfter->m_hWnd : nullptr;
    return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, flags);
}
void CWnd::GetWindowRect(LPRECT rect) const { ::GetWindowRect(m_hWnd, rect); }
void CWnd::GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
void CWnd::ScreenToClient(LPPOINT point) const { ::ScreenToClient(m_hWnd, point); }
void CWnd::ScreenToClient(LPRECT rect) const {
    if (!rect) {
        return;
    }
    POINT a{rect->left, rect->top};
    POINT b{rect->right, rect->bottom};
    ::ScreenToClient(m_hWnd, &a);
    ::ScreenToClient(m_hWnd, &b);
    *rect = RECT{a.x, a.y, b.x, b.y};
}
void CWnd::ClientToScreen(LPPOINT point) const { ::ClientToScreen(m_hWnd, point); }
void CWnd::ClientToScreen(LPRECT rect) const {
    if (!rect) {
        return;
    }
    POINT a{rect->left, rect->top};
    POINT b{rect->right, rect->bottom};
    ::ClientToScreen(m_hWnd, &a);
    ::ClientToScreen(m_hWnd, &b);
    *rect = RECT{a.x, a.y, b.x, b.y};
}
void CWnd::Invalidate(BOOL erase) { ::InvalidateRect(m_hWnd, nullptr, erase); }
void CWnd::InvalidateRect(LPCRECT rect, BOOL erase) { ::InvalidateRect(m_hWnd, rect, erase); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
BOOL CWnd::RedrawWindow(LPCRECT rect, void* region, UINT flags) { return ::RedrawWindow(m_hWnd, rect, region, flags); }
// Centers against `alternate`, or the parent, or else the whole screen. Example: an area from 0 to
// 800 wide and a window 200 wide give x = 300. A child's point is converted into its parent's
// client coordinates.
void CWnd::CenterWindow(CWnd* alternate) {
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    CWnd* around = alternate ? alternate : GetParent();
    if (around) {
        around->GetWindowRect(&area);
    }
    RECT mine;
    GetWindowRect(&mine);
    int cx = mine.right - mine.left;
    int cy = mine.bottom - mine.top;
    POINT at{area.left + ((area.right - area.left) - cx) / 2, area.top + ((area.bottom - area.top) - cy) / 2};
    if ((GetStyle() & WS_CHILD) && ::GetParent(m_hWnd)) {
        ::ScreenToClient(::GetParent(m_hWnd), &at);
    }
    ::SetWindowPos(m_hWnd, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc) { return ::SetTimer(m_hWnd, id, elapse, proc); }
BOOL CWnd::KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
int CWnd::MessageBox(LPCSTR text, LPCSTR caption, UINT type) { return ::MessageBoxA(m_hWnd, text, caption, type); }

int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
// Default handling runs first, then the saved procedure is restored and the map entry dropped.
// `PostNcDestroy` comes last, and nothing here touches the object after it, so an override may
// free the object.
void CWnd::OnNcDestroy() {
    Default();
    UnsubclassWindow();
    PostNcDestroy();
}
void CWnd::OnClose() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CWnd*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CWnd*) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT) { Default(); }
BOOL CWnd::OnCopyData(CWnd*, COPYDATASTRUCT*) { return static_cast<BOOL>(Default()); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }

// Offers the message to each attached object from the target up through its parents, stopping at
// the first window without `WS_CHILD`. The first object that returns TRUE consumes the message.
// Default filtering is skipped when any dialog object was passed on the way.
BOOL AfxPreTranslateMessage(MSG* msg) {
    bool sawDialog = false;
    for (HWND h = msg->hwnd; h; h = (::GetWindowLongA(h, GWL_STYLE) & WS_CHILD) ? ::GetParent(h) : nullptr) {
        CWnd* wnd = CWnd::FromHandlePermanent(h);
        if (wnd) {
            if (wnd->PreTranslateMessage(msg)) {
                return TRUE;
            }
            if (IsDialogWindow(h)) {
                sawDialog = true;
            }
        }
        // This check runs after every step, so the walk stops before it uses a handle that a
        // handler has destroyed.
        if (!::IsWindow(msg->hwnd)) {
            return TRUE;  // the window went away while the message was offered
        }
    }
    return !sawDialog && platform::ui::DefaultPreTranslate(msg);
}

// Class names depend only on the class style. For example, style 0x3 gives "Afx:3". Each name is
// registered once, and the returned pointer stays valid because set nodes never move and the set
// is never freed. The other arguments are not used.
LPCSTR AfxRegisterWndClass(UINT classStyle, HANDLE, HANDLE, HICON) {
    static std::mutex mutex;
    static std::set<std::string>* names = new std::set<std::string>();
    std::string name = platform::text::Format("Afx:%x", classStyle);
    std::lock_guard lock(mutex);
    auto [it, added] = names->insert(name);
    if (added) {
        WNDCLASSA wc;
        wc.style = classStyle;
        wc.lpfnWndProc = &DefWindowProcA;
        wc.lpszClassName = it->c_str();
        RegisterClassA(&wc);
    }
    return it->c_str();
}

namespace {
std::mutex g_appNameMutex;
std::string g_appName;
// Returns a copy taken under the lock, so callers never read the name while it is being set.
std::string AppName() {
    std::lock_guard lock(g_appNameMutex);
    return g_appName;
}
}  // namespace

void AfxSetAppName(LPCSTR name) {
    std::lock_guard lock(g_appNameMutex);
    g_appName = name ? name : "";
}

int AfxMessageBox(LPCSTR text, UINT type, UINT) {
    return ::MessageBoxA(::GetActiveWindow(), text, AppName().c_str(), type);
}

// The stored name is converted from GBK to UTF-16 for the wide caption.
int AfxMessageBox(LPCWSTR text, UINT type, UINT) {
    std::u16string caption = platform::text::GbkToUtf16(AppName());
    return ::MessageBoxW(::GetActiveWindow(), text, caption.c_str(), type);
}

// A string ID that cannot be found shows an empty text.
int AfxMessageBox(UINT stringId, UINT type, UINT helpId) {
    const std::string* text = platform::ui::FindString(AfxGetResourceHandle(), stringId);
    return AfxMessageBox(text ? text->c_str() : "", type, helpId);
}

// The name pointer itself is returned as the handle.
HANDLE LoadCursorA(HINSTANCE, LPCSTR name) { return reinterpret_cast<HANDLE>(const_cast<char*>(name)); }
// Stores the cursor per thread and returns the one stored before it, which is null on a thread's
// first call.
HANDLE SetCursor(HANDLE cursor) {
    static thread_local HANDLE current = nullptr;
    HANDLE old = current;
    current = cursor;
    return old;
}

// The dialog window class, dialogs from templates, the keyboard interface and the modal loop.
#include "platform/ui/dialog_manager.h"

#include <atomic>

#include "platform/text/encoding.h"
#include "platform/text/format.h"
#include "platform/ui/answer_source.h"
#include "platform/ui/fonts.h"
#include "platform/ui/ui_driver.h"
#include "window_system.h"

namespace platform::ui {
namespace {

using detail::Find;
using detail::TableMutex;

// Dialog window data: the dialog procedure and the creation parameter, installed by the create
// hook in CreateDialogFromTemplate.
struct DialogData : detail::ControlData {
    DLGPROC proc = nullptr;
    LPARAM param = 0;
};

// Message filter set by SetPreTranslateFilter; null means DefaultPreTranslate is used.
std::atomic<bool (*)(MSG*)> g_filter{nullptr};

}  // namespace

LRESULT DialogWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* data = detail::Data<DialogData>(hwnd);
    if (data && data->proc) {
        // Clearing DWLP_MSGRESULT first keeps a result set for an earlier message from being
        // returned for this one.
        SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, 0);
        INT_PTR handled = data->proc(hwnd, msg, wParam, lParam);
        // For WM_INITDIALOG the procedure's own return is passed back, because
        // CreateDialogFromTemplate reads it to decide whether to set the focus.
        if (msg == WM_INITDIALOG) {
            return handled;
        }
        if (handled) {
            return GetWindowLongPtrA(hwnd, DWLP_MSGRESULT);
        }
    }
    // Messages the procedure did not handle go to DefDlgProcA, and so does every message of a
    // dialog without a procedure.
    return DefDlgProcA(hwnd, msg, wParam, lParam);
}

namespace {

struct KindClass {
    const char* className;
    DWORD style;
};

// Gives each template kind its window class and base style, and the template's own style is added
// on top. Custom returns no class, so the template's class name is used instead. Radio buttons and
// group boxes get no WS_TABSTOP, so Tab skips them unless the template adds it.
KindClass ClassOf(const ControlTemplate& c) {
    switch (c.kind) {
        case ControlKind::Static:
            return {"Static", SS_LEFT};
        case ControlKind::PushButton:
            return {"Button", BS_PUSHBUTTON | WS_TABSTOP};
        case ControlKind::DefPushButton:
            return {"Button", BS_DEFPUSHBUTTON | WS_TABSTOP};
        case ControlKind::CheckBox:
            return {"Button", BS_AUTOCHECKBOX | WS_TABSTOP};
        case ControlKind::RadioButton:
            return {"Button", BS_AUTORADIOBUTTON};
        case ControlKind::GroupBox:
            return {"Button", BS_GROUPBOX};
        case ControlKind::Edit:
            return {"Edit", ES_LEFT | WS_BORDER | WS_TABSTOP};
        case ControlKind::RichEdit:
            return {"RICHEDIT", WS_TABSTOP};
        case ControlKind::ListBox:
            return {"ListBox", LBS_NOTIFY | WS_BORDER | WS_TABSTOP};
        case ControlKind::ComboBox:
            return {"ComboBox", WS_TABSTOP};
        case ControlKind::ListView:
            return {"SysListView32", WS_BORDER | WS_TABSTOP};
        case ControlKind::TreeView:
            return {"SysTreeView32", WS_BORDER | WS_TABSTOP};
        case ControlKind::TabControl:
            return {"SysTabControl32", WS_TABSTOP};
        case ControlKind::UpDown:
            return {"msctls_updown32", 0};
        case ControlKind::Progress:
            return {"msctls_progress32", WS_BORDER};
        case ControlKind::Custom:
            return {nullptr, 0};
    }
    return {nullptr, 0};
}

// A control answering DLGC_WANTALLKEYS keeps Escape, Return and Tab for itself, and
// IsDialogMessageA does not act on them.
bool WantsKey(HWND control, MSG* msg) {
    LRESULT code = SendMessageA(control, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
    return (code & DLGC_WANTALLKEYS) != 0;
}

// Collects visible, enabled WS_TABSTOP children in child order and moves one step, wrapping at
// either end. When from is not among them, nullptr included, the first stop is returned. With no
// stops the result is nullptr.
HWND NextTabStop(HWND dialog, HWND from, bool backwards) {
    std::vector<HWND> stops;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if ((GetWindowLongA(c, GWL_STYLE) & WS_TABSTOP) && IsWindowVisible(c) && IsWindowEnabled(c)) {
            stops.push_back(c);
        }
    }
    if (stops.empty()) {
        return nullptr;
    }
    auto it = std::find(stops.begin(), stops.end(), from);
    if (it == stops.end()) {
        return stops.front();
    }
    if (backwards) {
        return it == stops.begin() ? stops.back() : *(it - 1);
    }
    return (it + 1 == stops.end()) ? stops.front() : *(it + 1);
}

// A disabled button is not pressed. A missing button still sends the command with a null control,
// so IDCANCEL works in a dialog that has no Cancel button.
void PressDialogButton(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    if (button && !IsWindowEnabled(button)) {
        return;
    }
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// Walks up from hwnd, stops at the first window without WS_CHILD and returns the last dialog met.
// A control in a child dialog inside a top-level dialog resolves to the top-level dialog. If the
// top-level window is not a dialog, the child dialog is returned.
HWND TopDialogOf(HWND hwnd) {
    HWND dialog = nullptr;
    for (HWND h = hwnd; h; h = GetParent(h)) {
        auto w = Find(h);
        if (w && w->isDialog) {
            dialog = h;
            if (!(w->style & WS_CHILD)) {
                break;
            }
        }
        if (w && !(w->style & WS_CHILD)) {
            break;
        }
    }
    return dialog;
}

HWND CreateFromTemplate(bool unicode, DWORD exStyle, const std::string& className, const std::string& text, DWORD style,
                        int x, int y, int cx, int cy, HWND parent, HMENU id) {
    // Template strings are GBK, so the wide path converts the class name and text to UTF-16.
    if (unicode) {
        return CreateWindowExW(exStyle, text::GbkToUtf16(className).c_str(), text::GbkToUtf16(text).c_str(), style, x,
                               y, cx, cy, parent, id, CurrentResources(), nullptr);
    }
    return CreateWindowExA(exStyle, className.c_str(), text.c_str(), style, x, y, cx, cy, parent, id,
                           CurrentResources(), nullptr);
}

}  // namespace

HWND CreateDialogFromTemplate(const DialogTemplate& dialog, HWND parent, DLGPROC proc, LPARAM param,
                              std::function<void(HWND)> attach) {
    // Pixel sizes come from dialog units scaled by the base units of the template's font.
    SIZE base = DialogBaseUnits(dialog.fontFace, dialog.pointSize);
    RECT size = DialogUnitsToPixels(RECT{0, 0, dialog.cx, dialog.cy}, base);
    // WS_VISIBLE is removed so that the dialog is shown only after its controls exist and
    // WM_INITDIALOG has run.
    DWORD style = dialog.style & ~WS_VISIBLE;
    int x = 0;
    int y = 0;
    // A top-level dialog is centred over its parent's rectangle, or over the screen if it has no
    // parent. For example, a 300-pixel-wide dialog on a 1024-pixel screen gets x = (1024 - 300) /
    // 2 = 362.
    if (!(style & WS_CHILD)) {
        RECT owner{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        if (parent) {
            GetWindowRect(parent, &owner);
        }
        x = owner.left + ((owner.right - owner.left) - size.right) / 2;
        y = owner.top + ((owner.bottom - owner.top) - size.bottom) / 2;
    }
    // The hook installs DialogData, marks the window as a dialog and takes the first
    // DefPushButton's id as the default. It captures locals by reference. It is cleared right
    // after the dialog's creation call, so the controls created below do not run it.
    detail::SetCreateHook([&](HWND hwnd) {
        auto w = Find(hwnd);
        {
            std::lock_guard lock(TableMutex());
            w->isDialog = true;
            auto data = std::make_unique<DialogData>();
            data->proc = proc;
            data->param = param;
            w->data = std::move(data);
            for (auto& c : dialog.controls) {
                if (c.kind == ControlKind::DefPushButton) {
                    w->defaultId = c.id;
                    break;
                }
            }
        }
        if (attach) {
            attach(hwnd);
        }
    });
    HWND hwnd = CreateFromTemplate(dialog.unicode, 0, kDialogClass, dialog.caption, style, x, y, size.right,
                                   size.bottom, parent, nullptr);
    detail::SetCreateHook(nullptr);
    if (!hwnd) {
        return nullptr;
    }
    HFONT font = CreateDialogFont(dialog.fontFace, dialog.pointSize);
    SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    for (auto& c : dialog.controls) {
        KindClass kc = ClassOf(c);
        const char* className = c.kind == ControlKind::Custom ? c.className.c_str() : kc.className;
        DWORD controlStyle = WS_CHILD | kc.style | c.style;
        if (!c.hidden) {
            controlStyle |= WS_VISIBLE;
        }
        if (c.disabled) {
            controlStyle |= WS_DISABLED;
        }
        RECT r = DialogUnitsToPixels(RECT{c.x, c.y, c.x + c.cx, c.y + c.cy}, base);
        HWND control = CreateFromTemplate(dialog.unicode, c.exStyle, className ? className : "", c.caption,
                                          controlStyle, r.left, r.top, r.right - r.left, r.bottom - r.top, hwnd,
                                          reinterpret_cast<HMENU>(static_cast<std::intptr_t>(c.id)));
        // A control that cannot be created is noted in the transcript and skipped, and the dialog
        // is built without it.
        if (!control) {
            AppendTranscript(text::Format("dialog %u: control %d of class %s could not be created", dialog.id, c.id,
                                          className ? className : "?"));
            continue;
        }
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    // WM_INITDIALOG receives the first tab stop. A nonzero reply gives the focus to the first tab
    // stop, looked up again because the procedure may have changed, hidden or disabled controls. A
    // zero reply leaves the focus to the procedure.
    HWND first = NextTabStop(hwnd, nullptr, false);
    if (SendMessageA(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && IsWindow(hwnd)) {
        if (HWND target = NextTabStop(hwnd, nullptr, false)) {
            SetFocus(target);
        }
    }
    if (IsWindow(hwnd) && (dialog.style & WS_VISIBLE)) {
        ShowWindow(hwnd, SW_SHOW);
    }
    // The procedure may destroy the dialog during WM_INITDIALOG, and then nullptr is returned.
    return IsWindow(hwnd) ? hwnd : nullptr;
}

// A window that no longer exists counts as ended.
bool IsDialogEnded(HWND dialog) {
    auto w = Find(dialog);
    if (!w) {
        return true;
    }
    std::lock_guard lock(TableMutex());
    return w->dialogEnded;
}

// An unknown window reports IDCANCEL.
INT_PTR DialogResult(HWND dialog) {
    auto w = Find(dialog);
    if (!w) {
        return IDCANCEL;
    }
    std::lock_guard lock(TableMutex());
    return w->dialogResult;
}

// Instead of a modal message loop, one answer from Ask drives the whole dialog. The owner is
// disabled meanwhile and re-enabled only if it was enabled before and still exists. The dialog is
// not destroyed here; DialogBoxParamA does that afterwards.
INT_PTR RunModalDialog(HWND dialog, UINT templateId) {
    HWND owner = GetParent(dialog);
    bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled) {
        EnableWindow(owner, FALSE);
    }
    ShowWindow(dialog, SW_SHOW);
    // What the dialog posted to itself while opening runs before a person can act.
    PumpPendingMessages();
    char caption[512] = {};
    GetWindowTextA(dialog, caption, sizeof caption);
    Request request;
    request.kind = RequestKind::Dialog;
    request.caption = caption;
    request.id = templateId;
    request.window = dialog;
    if (IsDialogEnded(dialog)) {
        // It closed itself while opening: nobody was asked, so no answer is used up.
        AppendTranscript(text::Format("dialog %u \"%s\" closed itself", templateId, request.caption));
    } else {
        Answer answer = Ask(request);
        // Actions are skipped for a cancel, for an answer without actions, or when the dialog has
        // ended meanwhile.
        if (!answer.cancel && answer.actions && !IsDialogEnded(dialog)) {
            UiDriver driver(dialog);
            answer.actions(driver);
        }
    }
    // Messages posted by the actions are handled before checking whether the dialog has ended.
    PumpPendingMessages();
    // A dialog still open gets IDCANCEL pressed, as Escape would. If its procedure ignores that
    // too, EndDialog forces the result to IDCANCEL.
    if (!IsDialogEnded(dialog)) {
        AppendTranscript(text::Format("dialog %u left open: cancel", templateId));
        PressDialogButton(dialog, IDCANCEL);
        PumpPendingMessages();
        if (!IsDialogEnded(dialog)) {
            AppendTranscript(text::Format("dialog %u refused to cancel: ended", templateId));
            EndDialog(dialog, IDCANCEL);
        }
    }
    // Reads dialogResult directly and keeps IDCANCEL if the window is gone.
    INT_PTR result = IDCANCEL;
    if (auto w = Find(dialog)) {
        std::lock_guard lock(TableMutex());
        result = w->dialogResult;
    }
    AppendTranscript(text::Format("dialog %u closed: %d", templateId, static_cast<int>(result)));
    if (ownerWasEnabled && IsWindow(owner)) {
        EnableWindow(owner, TRUE);
    }
    return result;
}

// Handles every message already queued, without waiting. WM_QUIT is posted again and ends the
// pump, so an outer message loop still sees it; the count does not include it.
int PumpPendingMessages() {
    int count = 0;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        HandleMessage(msg);
        ++count;
    }
    return count;
}

// An installed filter replaces DefaultPreTranslate entirely. A message it consumes is neither
// translated nor dispatched here.
void HandleMessage(MSG& msg) {
    auto filter = g_filter.load();
    bool consumed = filter ? filter(&msg) : DefaultPreTranslate(&msg);
    if (!consumed) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Passing nullptr restores DefaultPreTranslate.
void SetPreTranslateFilter(bool (*filter)(MSG*)) { g_filter = filter; }

// IsDialogMessageA dispatches the messages it accepts itself, so a message for a window inside a
// dialog counts as consumed.
bool DefaultPreTranslate(MSG* msg) {
    HWND dialog = TopDialogOf(msg->hwnd);
    return dialog && IsDialogMessageA(dialog, msg);
}

}  // namespace platform::ui

using namespace platform::ui;

LRESULT DefDlgProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CLOSE: {
            // Closing acts as a press of IDCANCEL unless a Cancel button exists and is disabled.
            // The window is not destroyed here.
            HWND cancel = GetDlgItem(hwnd, IDCANCEL);
            if (!cancel || IsWindowEnabled(cancel)) {
                SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
            }
            return 0;
        }
        case DM_GETDEFID: {
            auto w = detail::Find(hwnd);
            if (!w) {
                return 0;
            }
            std::lock_guard lock(detail::TableMutex());
            // The high word is always DC_HASDEFID, even while defaultId is still 0 because the
            // template had no default push button.
            return MAKELRESULT(w->defaultId, DC_HASDEFID);
        }
        case DM_SETDEFID: {
            auto w = detail::Find(hwnd);
            if (w) {
                std::lock_guard lock(detail::TableMutex());
                w->defaultId = static_cast<int>(wParam);
            }
            return TRUE;
        }
        // TRUE asks CreateDialogFromTemplate to focus the first tab stop.
        case WM_INITDIALOG:
            return TRUE;
        case WM_NEXTDLGCTL:
            // A nonzero low word of lParam means wParam is the control to focus. Otherwise wParam
            // picks the direction counted from the current focus, nonzero meaning the previous
            // stop.
            if (LOWORD(lParam)) {
                SetFocus(reinterpret_cast<HWND>(wParam));
            } else if (HWND next = NextTabStop(hwnd, GetFocus(), wParam != 0)) {
                SetFocus(next);
            }
            return 0;
        default:
            return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

// Only records the result and hides the dialog. RunModalDialog and IsDialogEnded read the flag,
// and the window stays until it is destroyed.
BOOL EndDialog(HWND dialog, INT_PTR result) {
    auto w = detail::Find(dialog);
    if (!w) {
        return FALSE;
    }
    {
        std::lock_guard lock(detail::TableMutex());
        w->dialogEnded = true;
        w->dialogResult = result;
    }
    ShowWindow(dialog, SW_HIDE);
    return TRUE;
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
    if (!rect || !IsWindow(dialog)) {
        return FALSE;
    }
    // Uses the font the dialog was given, so the rectangle scales the same way the template's
    // controls did.
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    FontInfo info = GetFontInfo(font);
    *rect = DialogUnitsToPixels(*rect, DialogBaseUnits(info.face, info.pointSize));
    return TRUE;
}

BOOL IsDialogMessageA(HWND dialog, LPMSG msg) {
    // Only messages for the dialog or one of its descendants are taken.
    if (!msg || !IsWindow(dialog) || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))) {
        return FALSE;
    }
    if (msg->message == WM_KEYDOWN && !WantsKey(msg->hwnd, msg)) {
        switch (msg->wParam) {
            case VK_ESCAPE:
                PressDialogButton(dialog, IDCANCEL);
                return TRUE;
            // Return presses the focused control when it reports itself as a push button.
            // Otherwise it presses the dialog's default id.
            case VK_RETURN: {
                HWND focus = GetFocus();
                int id = LOWORD(SendMessageA(dialog, DM_GETDEFID, 0, 0));
                LRESULT code = focus ? SendMessageA(focus, WM_GETDLGCODE, 0, 0) : 0;
                if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
                    id = GetDlgCtrlID(focus);
                }
                PressDialogButton(dialog, id);
                return TRUE;
            }
            case VK_TAB: {
                bool backwards = GetKeyState(VK_SHIFT) < 0;
                if (HWND next = NextTabStop(dialog, GetFocus(), backwards)) {
                    SetFocus(next);
                }
                return TRUE;
            }
            default:
                break;
        }
    }
    // Every other message for the dialog is translated and dispatched here and reported as
    // handled, so the caller must not dispatch it again.
    TranslateMessage(msg);
    DispatchMessageA(msg);
    return TRUE;
}

HWND CreateDialogParamA(HINSTANCE module, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM param) {
    // The template name is read as an integer resource id. A null module means the current
    // resources.
    UINT id = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(templateName));
    const DialogTemplate* t = FindDialog(module ? module : CurrentResources(), id);
    if (!t) {
        AppendTranscript(platform::text::Format("dialog %u not found in %s", id,
                                                ResourceModuleName(module ? module : CurrentResources())));
        return nullptr;
    }
    return CreateDialogFromTemplate(*t, parent, proc, param);
}

// Returns -1 when the dialog cannot be created. Otherwise it runs the dialog to its end, destroys
// it and returns its result.
INT_PTR DialogBoxParamA(HINSTANCE module, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM param) {
    HWND dialog = CreateDialogParamA(module, templateName, parent, proc, param);
    if (!dialog) {
        return -1;
    }
    INT_PTR result = RunModalDialog(dialog, static_cast<UINT>(reinterpret_cast<std::uintptr_t>(templateName)));
    DestroyWindow(dialog);
    return result;
}

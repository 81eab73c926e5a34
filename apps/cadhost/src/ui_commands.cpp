#include "ui_commands.h"

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/cad/acad_status.h"
#include "platform/cad/command_processor.h"
#include "platform/cad/main_frame.h"
#include "platform/cad/prompts.h"
#include "platform/text/format.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui_driver.h"
#include "platform/ui/window_api.h"

namespace cadhost {
namespace {

using platform::text::Format;

std::string Caption(HWND hwnd) {
    char text[512] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

std::string ClassOf(HWND hwnd) {
    char name[64] = {};
    GetClassNameA(hwnd, name, sizeof name);
    return name;
}

// A shown modeless window: a bar of the host's frame or a window of its own.
struct WindowSearch {
    std::string caption;
    HWND frame = nullptr;
    HWND found = nullptr;
    bool hidden = false;  // one has the caption but is not shown

    void Consider(HWND hwnd) {
        if (found != nullptr || hwnd == frame || Caption(hwnd) != caption)
            return;
        if (IsWindowVisible(hwnd))
            found = hwnd;
        else
            hidden = true;
    }
};

HWND FindShownWindow(const std::string& caption, bool& hidden) {
    WindowSearch search;
    search.caption = caption;
    search.frame = adsw_acadMainWnd();
    for (HWND child = GetWindow(search.frame, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        search.Consider(child);
    EnumWindows(
        [](HWND hwnd, LPARAM param) {
            reinterpret_cast<WindowSearch*>(param)->Consider(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    hidden = search.found == nullptr && search.hidden;
    return search.found;
}

// The window that gets a menu command of the window: the first dialog in it (else any window)
// made from a module whose menus give the command, as a pop-up menu sends its choice to the
// dialog that showed it.
HWND MenuCommandOwner(HWND root, int command) {
    HWND dialog = nullptr, other = nullptr;
    std::function<void(HWND)> visit = [&](HWND hwnd) {
        const auto module = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(hwnd, GWLP_HINSTANCE));
        if (module != nullptr && platform::ui::MenusHoldCommand(module, static_cast<UINT>(command))) {
            if (dialog == nullptr && ClassOf(hwnd) == "#32770")
                dialog = hwnd;
            if (other == nullptr)
                other = hwnd;
        }
        for (HWND child = GetWindow(hwnd, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
            visit(child);
    };
    visit(root);
    return dialog != nullptr ? dialog : other;
}

bool IsTextControl(HWND hwnd) {
    const std::string name = ClassOf(hwnd);
    return name == "Edit" || name == "RICHEDIT" || name == "RichEdit20A";
}

// What a failed use of a window says: one line, and the command fails.
int Refuse(const std::string& gbk) {
    platform::cad::PrintToCommandLine("\n" + gbk);
    return RTERROR;
}

// A control id or a menu command (menu commands run up to 65535, past what acedGetInt takes) or a
// line number; a text that is not one asks again. RTNORM, or RTCAN for Enter or a cancel.
int ReadNumber(const char* prompt, int& number) {
    for (;;) {
        char text[64] = {};
        if (acedGetString(0, prompt, text, sizeof text) != RTNORM || text[0] == '\0')
            return RTCAN;
        char* end = nullptr;
        errno = 0;
        const long value = std::strtol(text, &end, 10);
        if (*end == '\0' && errno == 0 && value >= -1 && value <= 65535) {
            number = static_cast<int>(value);
            return RTNORM;
        }
        platform::cad::PrintToCommandLine("\n需要介于 -1 和 65535 之间的整数。");
    }
}

// Asks for the window's caption and a control id and finds the window: RTNORM, or the command's
// result when it cannot go on.
int ReadTarget(HWND& window, std::string& caption, int& id) {
    char text[512] = {};
    int rc = acedGetString(1, "\n窗口标题: ", text, sizeof text);
    if (rc != RTNORM)
        return rc == RTINPUTTRUNCATED ? Refuse("窗口标题太长。") : RTCAN;
    caption = text;
    if (ReadNumber("\n控件编号: ", id) != RTNORM)
        return RTCAN;
    bool hidden = false;
    window = FindShownWindow(caption, hidden);
    if (window == nullptr)
        return Refuse(hidden ? Format("窗口\"%s\"没有显示。", caption) : Format("没有标题为\"%s\"的窗口。", caption));
    return RTNORM;
}

int Click() {
    HWND window = nullptr;
    std::string caption;
    int id = 0;
    if (int rc = ReadTarget(window, caption, id); rc != RTNORM)
        return rc;
    platform::ui::UiDriver ui(window);
    if (HWND control = ui.Item(id)) {
        if (!platform::ui::UiDriver::Reachable(control))
            return Refuse(Format("窗口\"%s\"的控件 %d 现在不能使用。", caption, id));
        ui.Click(id);
        return RTNORM;
    }
    HWND owner = MenuCommandOwner(window, id);
    if (owner == nullptr)
        return Refuse(Format("窗口\"%s\"中没有编号为 %d 的控件或菜单命令。", caption, id));
    // A menu entry chosen sends its command to the menu's owner, as TrackPopupMenu does.
    PostMessageA(owner, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    ui.Pump();
    return RTNORM;
}

int DoubleClickLine() {
    HWND window = nullptr;
    std::string caption;
    int id = 0;
    if (int rc = ReadTarget(window, caption, id); rc != RTNORM)
        return rc;
    int line = 0;
    if (ReadNumber("\n行号: ", line) != RTNORM)
        return RTCAN;
    platform::ui::UiDriver ui(window);
    HWND control = ui.Item(id);
    if (control == nullptr)
        return Refuse(Format("窗口\"%s\"中没有编号为 %d 的控件。", caption, id));
    if (!IsTextControl(control))
        return Refuse(Format("窗口\"%s\"的控件 %d 不是文本框。", caption, id));
    if (!platform::ui::UiDriver::Reachable(control))
        return Refuse(Format("窗口\"%s\"的控件 %d 现在不能使用。", caption, id));
    const LRESULT start = line >= 1 ? SendMessageA(control, EM_LINEINDEX, static_cast<WPARAM>(line - 1), 0) : -1;
    if (start < 0)
        return Refuse(Format("窗口\"%s\"的控件 %d 中没有第 %d 行。", caption, id, line));
    // A person aims at the middle of the line's text.
    const LRESULT length = SendMessageA(control, EM_LINELENGTH, static_cast<WPARAM>(start), 0);
    ui.DoubleClickTextAt(id, static_cast<int>(start + length / 2));
    return RTNORM;
}

}  // namespace

void RegisterUiCommands() {
    platform::cad::RegisterBuiltinCommand("UICLICK", Click);
    platform::cad::RegisterBuiltinCommand("UIDBLCLK", DoubleClickLine);
}

}  // namespace cadhost

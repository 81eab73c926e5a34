/*
 * Prints to standard output, as UTF-8, what a person at the host would see. ShownDriver prints
 * each non-prompt request and the answer its inner driver gives. AnswersFirstDriver sends boxes
 * and dialogs to the answer script before the input. TerminalDriver reads prompt answers as typed
 * lines and hands other requests to a console driver. BarWatcher hooks the messages sent on this
 * thread to follow tabbed dock-bar texts as they change, and its ShowChanges prints what changed
 * since the last call.
 */
#include "terminal_view.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "platform/cad/main_frame.h"
#include "platform/text/encoding.h"
#include "platform/text/format.h"
#include "platform/ui/answer_drivers.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/ui_driver.h"
#include "platform/ui/window_api.h"

namespace cadhost {
namespace {

// Any button id other than the seven standard ones prints as "?".
const char* ButtonName(int button) {
    switch (button) {
        case IDOK:
            return "OK";
        case IDCANCEL:
            return "Cancel";
        case IDABORT:
            return "Abort";
        case IDRETRY:
            return "Retry";
        case IDIGNORE:
            return "Ignore";
        case IDYES:
            return "Yes";
        case IDNO:
            return "No";
        default:
            return "?";
    }
}

void ShowWindowTexts(HWND window) {
    for (const std::string& line : platform::ui::UiDriver(window).Describe())
        Print("\n  " + line);
}

}  // namespace

// Flushed on each call so command-line text reaches the terminal before any later write to
// standard error.
void Print(std::string_view gbk) {
    std::string utf8 = platform::text::GbkToUtf8(gbk);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fflush(stdout);
}

std::optional<platform::ui::Answer> ShownDriver::Next(const platform::ui::Request& request) {
    using platform::ui::RequestKind;
    // Prompts are passed on unprinted because the command line already shows them; with no inner
    // driver the result is nullopt, a cancel.
    if (request.kind == RequestKind::Prompt)
        return inner_ ? inner_->Next(request) : std::nullopt;
    switch (request.kind) {
        case RequestKind::MessageBox:
            Print("\n[" + request.caption + "] " + request.text);
            break;
        case RequestKind::Dialog:
            Print(platform::text::Format("\n[dialog %u] %s", request.id, request.caption));
            if (request.window != nullptr)
                ShowWindowTexts(request.window);
            break;
        default:
            Print(platform::text::Format("\n[%s] %s %s", platform::ui::RequestKindName(request.kind), request.caption,
                                         request.text));
    }
    std::optional<platform::ui::Answer> answer = inner_ ? inner_->Next(request) : std::nullopt;
    // A nullopt answer and a cancel both print as a cancel, the first with "(no answer)"; a
    // message box answered IDYES prints " -> Yes".
    if (!answer || answer->cancel)
        Print(answer ? " -> cancel" : " -> cancel (no answer)");
    else if (request.kind == RequestKind::MessageBox)
        Print(std::string(" -> ") + ButtonName(answer->button));
    else
        Print(" -> answered");
    return answer;
}

TerminalDriver::TerminalDriver(std::istream& in, std::ostream& out)
    : in_(in), console_(std::make_unique<platform::ui::ConsoleDriver>(in, out)) {}

std::optional<platform::ui::Answer> TerminalDriver::Next(const platform::ui::Request& request) {
    if (request.kind != platform::ui::RequestKind::Prompt)
        return console_->Next(request);
    std::string line;
    // End of input gives nullopt, which cancels the prompt; a trailing '\r' from CRLF input is
    // dropped before the line is converted to GBK.
    if (!std::getline(in_, line))
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return platform::ui::PromptAnswer(platform::text::Utf8ToGbk(line));
}

std::optional<platform::ui::Answer> AnswersFirstDriver::Next(const platform::ui::Request& request) {
    // Prompts never reach the answer script, and a non-prompt request it returns nullopt for falls
    // through to the input driver.
    if (request.kind != platform::ui::RequestKind::Prompt && answers_)
        if (std::optional<platform::ui::Answer> answer = answers_->Next(request))
            return answer;
    return input_ ? input_->Next(request) : std::nullopt;
}

namespace {

// The static hook procedures have no object, so they reach the live watcher through this pointer;
// each constructor overwrites it and the destructor clears it.
BarWatcher* g_watcher = nullptr;

std::string WindowText(HWND hwnd) {
    const int length = GetWindowTextLengthA(hwnd);
    // One byte more than the length leaves room for the terminator; the string is then cut to the
    // count actually copied, empty on failure.
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
    const int got = GetWindowTextA(hwnd, text.data(), static_cast<int>(text.size()));
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return text;
}

std::string ClassOf(HWND hwnd) {
    char name[64] = {};
    GetClassNameA(hwnd, name, sizeof name);
    return name;
}

std::string TabTitle(HWND tabs, int index) {
    char title[512] = {};
    TCITEMA item;
    item.mask = TCIF_TEXT;
    item.pszText = title;
    item.cchTextMax = sizeof title;
    // If the message fails, the zeroed buffer gives an empty title.
    SendMessageA(tabs, TCM_GETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return title;
}

std::optional<std::string> ChosenTitle(HWND tabs) {
    // TCM_GETCURSEL returns -1 when no tab is chosen, which becomes nullopt.
    const int chosen = static_cast<int>(SendMessageA(tabs, TCM_GETCURSEL, 0, 0));
    if (chosen < 0)
        return std::nullopt;
    return TabTitle(tabs, chosen);
}

std::vector<std::string> TabTitles(HWND tabs) {
    std::vector<std::string> titles;
    const int count = static_cast<int>(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
        titles.push_back(TabTitle(tabs, i));
    return titles;
}

// The lines of a text from the byte offset on, each on its own terminal line.
void PrintLines(const std::string& text, std::size_t from) {
    std::string out;
    // The loop runs while from <= size, so "a\r\nb" prints "a" then "b", and a text ending in
    // "\r\n", or an empty text, ends with one empty line.
    while (from <= text.size()) {
        std::size_t end = text.find("\r\n", from);
        if (end == std::string::npos)
            end = text.size();
        out += "\n  " + text.substr(from, end - from);
        from = end + 2;
    }
    Print(out);
}

}  // namespace

BarWatcher::BarWatcher() {
    g_watcher = this;
    // Both hooks watch only the current thread: WH_CALLWNDPROC runs before a window procedure
    // handles a sent message, WH_CALLWNDPROCRET after it returns.
    before_ = SetWindowsHookExA(WH_CALLWNDPROC, BeforeSend, nullptr, GetCurrentThreadId());
    after_ = SetWindowsHookExA(WH_CALLWNDPROCRET, AfterSend, nullptr, GetCurrentThreadId());
}

BarWatcher::~BarWatcher() {
    UnhookWindowsHookEx(before_);
    UnhookWindowsHookEx(after_);
    g_watcher = nullptr;
}

// The text a control shows is about to change: when the chosen tab is no longer the item it
// showed, that item's text is kept as it was.
LRESULT BarWatcher::BeforeSend(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && g_watcher != nullptr && message->message == WM_SETTEXT) {
        auto it = g_watcher->texts_.find(message->hwnd);
        // When the chosen tab differs from the item the control still shows, the control's old
        // text is saved as that item's seen before the new text overwrites it.
        if (it != g_watcher->texts_.end() && it->second.shown && ChosenTitle(it->second.tabs) != it->second.shown)
            it->second.items[*it->second.shown].seen = WindowText(message->hwnd);
    }
    return CallNextHookEx(g_watcher != nullptr ? g_watcher->before_ : nullptr, code, wParam, lParam);
}

// The control now shows the item of the chosen tab; an empty text means the item was cleared.
LRESULT BarWatcher::AfterSend(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && g_watcher != nullptr && message->message == WM_SETTEXT) {
        auto it = g_watcher->texts_.find(message->hwnd);
        if (it != g_watcher->texts_.end()) {
            TabbedText& view = it->second;
            // An empty text marks the item cleared even if it is refilled later in the command, so
            // PrintChanges reports the clearing.
            view.shown = ChosenTitle(view.tabs);
            if (view.shown && GetWindowTextLengthA(message->hwnd) == 0)
                view.items[*view.shown].cleared = true;
        }
    }
    return CallNextHookEx(g_watcher != nullptr ? g_watcher->after_ : nullptr, code, wParam, lParam);
}

// Follows the text controls of the bar that show the item of a sibling tab control's chosen tab.
void BarWatcher::Watch(HWND bar) {
    // Depth-first walk over every descendant of the bar using an explicit stack. At each level,
    // the first tab control and the rich-edit or multi-line edit windows are siblings. Text
    // controls with no sibling tab control are not followed.
    std::vector<HWND> pending{bar};
    while (!pending.empty()) {
        HWND hwnd = pending.back();
        pending.pop_back();
        HWND tabs = nullptr;
        std::vector<HWND> texts;
        for (HWND child = GetWindow(hwnd, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
            const std::string name = ClassOf(child);
            if (name == "SysTabControl32" && tabs == nullptr)
                tabs = child;
            else if (name == "RICHEDIT" || name == "RichEdit20A" ||
                     (name == "Edit" && (GetWindowLongA(child, GWL_STYLE) & ES_MULTILINE) != 0))
                texts.push_back(child);
            pending.push_back(child);
        }
        if (tabs == nullptr)
            continue;
        for (HWND text : texts) {
            TabbedText view;
            view.bar = bar;
            view.caption = WindowText(bar);
            view.tabs = tabs;
            view.shown = ChosenTitle(tabs);
            // Watching a text control again replaces its entry and drops its item history.
            texts_[text] = std::move(view);
        }
    }
}

void BarWatcher::PrintChanges(HWND text, TabbedText& view) {
    // The text now on screen belongs to the shown item and is taken as its seen text before the
    // comparisons.
    if (view.shown)
        view.items[*view.shown].seen = WindowText(text);
    const std::vector<std::string> titles = TabTitles(view.tabs);
    std::set<std::string> present;
    for (const std::string& title : titles) {
        // A repeated tab title is handled only at its first position.
        if (!present.insert(title).second)
            continue;
        Item& item = view.items[title];
        // An item not seen since the last print keeps its printed text, so it compares equal and
        // prints nothing unless its tab is new.
        std::string now = item.seen ? std::move(*item.seen) : item.printed;
        item.seen.reset();
        const std::string head = "\n[" + view.caption + ": " + title + "]";
        const std::string& before = item.printed;
        // A flagged clearing is reported with the item's full new text, even when that text equals
        // what was printed.
        if (item.cleared && !before.empty()) {
            Print(head + " cleared");
            if (!now.empty())
                PrintLines(now, 0);
        } else if (now == before) {
            // A tab seen for the first time with unchanged text (empty for a new item) prints only
            // its heading.
            if (!item.known)
                Print(head);
        } else if (before.empty()) {
            Print(head);
            PrintLines(now, 0);
        } else if (now.size() > before.size() + 2 && now.compare(0, before.size(), before) == 0 &&
                   now.compare(before.size(), 2, "\r\n") == 0) {
            Print(head);
            PrintLines(now, before.size() + 2);
        } else if (now.empty()) {
            Print(head + " cleared");
        } else {
            Print(head + " replaced");
            PrintLines(now, 0);
        }
        item.known = true;
        item.cleared = false;
        item.printed = std::move(now);
    }
    // Items whose tabs are gone are dropped; only those already reported print "removed".
    for (auto it = view.items.begin(); it != view.items.end();) {
        if (present.count(it->first) != 0) {
            ++it;
            continue;
        }
        if (it->second.known)
            Print("\n[" + view.caption + ": " + it->first + "] removed");
        it = view.items.erase(it);
    }
}

void BarWatcher::ShowChanges() {
    // Only direct children of the main frame are treated as bars. A newly visible bar prints its
    // title (cut at 255 bytes) and its window texts, then its tabbed texts are followed.
    HWND frame = adsw_acadMainWnd();
    for (HWND child = GetWindow(frame, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        bool visible = IsWindowVisible(child);
        if (!visible) {
            // A hidden bar shows nothing; shown again it is printed afresh.
            if (shown_.erase(child) != 0)
                std::erase_if(texts_, [&](const auto& entry) { return entry.second.bar == child; });
            continue;
        }
        if (shown_.insert(child).second) {
            char title[256] = {};
            GetWindowTextA(child, title, sizeof title);
            Print(std::string("\n[bar] ") + title);
            ShowWindowTexts(child);
            Watch(child);
        }
    }
    for (auto it = texts_.begin(); it != texts_.end();) {
        // Entries whose text control or tab control was destroyed are dropped before printing.
        if (!IsWindow(it->first) || !IsWindow(it->second.tabs)) {
            it = texts_.erase(it);
            continue;
        }
        PrintChanges(it->first, it->second);
        ++it;
    }
}

}  // namespace cadhost

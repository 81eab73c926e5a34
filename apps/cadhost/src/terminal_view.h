// What a person at the host would see, printed to the terminal in UTF-8: the command line, the
// boxes and dialogs with their answers, and dock bars as they appear and change.
#pragma once

#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/ui/answer_source.h"
#include "platform/ui/window_types.h"

namespace cadhost {

// Writes GBK text to standard output as UTF-8.
void Print(std::string_view gbk);

// Shows every request that is not a prompt (prompts are on the command line already) and its
// answer, then passes it to the inner driver (none: the request is cancelled).
class ShownDriver : public platform::ui::AnswerDriver {
public:
    explicit ShownDriver(std::shared_ptr<platform::ui::AnswerDriver> inner) : inner_(std::move(inner)) {}
    std::optional<platform::ui::Answer> Next(const platform::ui::Request& request) override;

private:
    std::shared_ptr<platform::ui::AnswerDriver> inner_;
};

// A person at the terminal: a prompt's answer is the line typed; other requests are asked in
// the answer-script words. End of input cancels.
class TerminalDriver : public platform::ui::AnswerDriver {
public:
    TerminalDriver(std::istream& in, std::ostream& out);
    std::optional<platform::ui::Answer> Next(const platform::ui::Request& request) override;

private:
    std::istream& in_;
    std::unique_ptr<platform::ui::AnswerDriver> console_;
};

// The answer script of --answers or DERO_ANSWERS before the input: boxes, dialogs and the
// common dialogs are asked of it first; prompts, and whatever it leaves unanswered, go on to
// the input (the script, the -c lines or the terminal) as before.
class AnswersFirstDriver : public platform::ui::AnswerDriver {
public:
    AnswersFirstDriver(std::shared_ptr<platform::ui::AnswerDriver> answers,
                       std::shared_ptr<platform::ui::AnswerDriver> input)
        : answers_(std::move(answers)), input_(std::move(input)) {}
    std::optional<platform::ui::Answer> Next(const platform::ui::Request& request) override;

private:
    std::shared_ptr<platform::ui::AnswerDriver> answers_;
    std::shared_ptr<platform::ui::AnswerDriver> input_;
};

// What a screen shows of the dock bars of the main frame, printed at the end of each command: a
// bar's windows when it becomes visible; then, for a bar whose text shows the item of the chosen
// tab (as the browser's does), each item whose text changed, in tab order, by its tab's title: the
// lines added, or that it was cleared, replaced or removed. The texts are followed as the windows
// get them (a hook on the messages sent to them), so an item shown only for a moment in a command
// is not missed, and each line is printed once.
class BarWatcher {
public:
    BarWatcher();
    ~BarWatcher();
    BarWatcher(const BarWatcher&) = delete;
    BarWatcher& operator=(const BarWatcher&) = delete;

    void ShowChanges();

private:
    struct Item {
        bool known = false;               // its tab was seen
        std::string printed;              // its text as last printed
        std::optional<std::string> seen;  // its text when the control last moved to another item
        bool cleared = false;             // its text was emptied since the last print
    };
    // A text control that shows the item of the chosen tab of its sibling tab control.
    struct TabbedText {
        HWND bar = nullptr;
        std::string caption;
        HWND tabs = nullptr;
        std::optional<std::string> shown;  // the title of the item the control shows
        std::map<std::string, Item> items;
    };

    static LRESULT BeforeSend(int code, WPARAM wParam, LPARAM lParam);
    static LRESULT AfterSend(int code, WPARAM wParam, LPARAM lParam);
    void Watch(HWND bar);
    void PrintChanges(HWND text, TabbedText& view);

    std::set<void*> shown_;
    std::map<HWND, TabbedText> texts_;
    HHOOK before_ = nullptr;
    HHOOK after_ = nullptr;
};

}  // namespace cadhost

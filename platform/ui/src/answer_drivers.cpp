// Script and console drivers: answers written in words.
#include "platform/ui/answer_drivers.h"

#include <cstdio>
#include <cstdlib>
#include <istream>
#include <ostream>

#include "message_box_buttons.h"
#include "platform/text/encoding.h"
#include "platform/text/format.h"
#include "platform/text/gbk.h"
#include "platform/ui/ui_driver.h"

namespace platform::ui {
namespace {

// Strips spaces, tabs, CR and LF from both ends. A string made only of those characters gives an
// empty result, because find_first_not_of then returns npos.
std::string Trim(std::string_view s) {
    std::size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) {
        return {};
    }
    std::size_t e = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(b, e - b + 1));
}

// Splits at the first space only, so a tab does not separate the word. The word is lowercased with
// the GBK-aware helper and the rest is trimmed, e.g. "Color  1 2 3" gives {"color", "1 2 3"}. With
// no space the whole line is the word and the rest is empty.
std::pair<std::string, std::string> SplitWord(const std::string& line) {
    std::size_t space = line.find(' ');
    if (space == std::string::npos) {
        return {text::GbkToLower(line), {}};
    }
    return {text::GbkToLower(line.substr(0, space)), Trim(line.substr(space + 1))};
}

// Splits the action text once, here, and the returned callable keeps its own copy of the pieces,
// so it can run later while the dialog is open. Each action runs in order. A failure is written to
// the transcript and the remaining actions still run.
std::function<void(UiDriver&)> ActionsOf(const std::string& text) {
    std::vector<std::string> actions = SplitActions(text);
    return [actions](UiDriver& driver) {
        for (const auto& action : actions) {
            std::string error;
            if (!driver.Run(action, &error) && !error.empty()) {
                AppendTranscript("  action failed: " + error);
            }
        }
    };
}

// "[ID]: ACTIONS" after dialog or folder; false when it is not of that form.
bool ParseActions(const std::string& rest, UINT& id, std::string& actions) {
    std::size_t colon = text::GbkFind(rest, ':');
    if (colon == std::string::npos) {
        return false;
    }
    // An empty head leaves id as the caller set it. The callers pass 0, which Misfit treats as
    // matching any dialog.
    std::string head = Trim(rest.substr(0, colon));
    if (!head.empty()) {
        char* end = nullptr;
        long value = std::strtol(head.c_str(), &end, 10);
        // The whole head must be a positive decimal. For "12x" strtol stops before the end, and
        // "0" or "-3" are not above zero, so each of these rejects the line.
        if (*end != '\0' || value <= 0) {
            return false;
        }
        id = static_cast<UINT>(value);
    }
    actions = Trim(rest.substr(colon + 1));
    return true;
}

// Matches the lowercased word against the names RequestKindName gives. On no match ok is false and
// MessageBox is returned only as a filler value.
RequestKind KindOf(const std::string& word, bool& ok) {
    ok = true;
    for (RequestKind k :
         {RequestKind::MessageBox, RequestKind::Dialog, RequestKind::OpenFile, RequestKind::SaveFile,
          RequestKind::Folder, RequestKind::Font, RequestKind::Color, RequestKind::Menu, RequestKind::Prompt}) {
        if (word == RequestKindName(k)) {
            return k;
        }
    }
    ok = false;
    return RequestKind::MessageBox;
}

// One answer from one line (GBK), or an error message.
std::optional<Answer> ParseLine(const std::string& line, std::string& error) {
    auto [word, rest] = SplitWord(line);
    // Accepts "dialog:" written without a space by moving the colon back onto the rest. So
    // "dialog: click 1" and "dialog : click 1" both reach ParseActions as ": click 1". A word of
    // just ":" is left alone.
    if (word.size() > 1 && word.back() == ':') {
        word.pop_back();
        rest = ": " + rest;
    }
    if (word == "box") {
        int button = detail::ParseButton(rest);
        // ParseButton signals an unknown button name with 0.
        if (button == 0) {
            error = "unknown button \"" + rest + "\"";
            return std::nullopt;
        }
        return BoxAnswer(button);
    }
    // A folder line counts as actions only when its colon is not the second character. So "folder
    // C:\Games" stays a path, while "folder: click 1" (rest ": click 1", second character a space)
    // takes the actions form.
    if (word == "dialog" ||
        (word == "folder" && text::GbkFind(rest, ':') != std::string::npos && rest.size() > 1 && rest[1] != ':')) {
        UINT id = 0;
        std::string actions;
        if (!ParseActions(rest, id, actions)) {
            error = "expected " + word + " [ID]: ACTIONS";
            return std::nullopt;
        }
        // Without an id the answer keeps dialogId 0. The description is what the transcript shows
        // for it.
        Answer a = DialogAnswer(id, ActionsOf(actions), actions.empty() ? "no actions" : actions);
        if (word == "folder") {
            a.kind = RequestKind::Folder;
        }
        return a;
    }
    if (word == "open") {
        std::vector<std::string> paths;
        std::size_t from = 0;
        // Splits on '|' and trims each piece; a line with no bar yields one piece. Empty pieces
        // are dropped below, so "a.txt | | b.txt" gives {"a.txt", "b.txt"} and "open |" fails.
        for (;;) {
            std::size_t bar = text::GbkFind(rest, '|', from);
            paths.push_back(Trim(rest.substr(from, bar == std::string::npos ? std::string::npos : bar - from)));
            if (bar == std::string::npos) {
                break;
            }
            from = bar + 1;
        }
        std::erase_if(paths, [](const std::string& p) { return p.empty(); });
        if (paths.empty()) {
            error = "open needs a path";
            return std::nullopt;
        }
        return OpenFileAnswer(paths);
    }
    if (word == "save" || word == "folder" || word == "prompt") {
        // A prompt may be empty, which answers it with empty text. Save and folder need a path.
        if (word != "prompt" && rest.empty()) {
            error = word + " needs a path";
            return std::nullopt;
        }
        return word == "save" ? SaveFileAnswer(rest) : word == "folder" ? FolderAnswer(rest) : PromptAnswer(rest);
    }
    if (word == "font") {
        std::vector<std::string> parts;
        std::string current;
        // The appended space flushes the last word, and runs of spaces produce no empty parts. So
        // a face name cannot itself contain a space.
        for (char c : rest + " ") {
            if (c == ' ') {
                if (!current.empty())
                    parts.push_back(current);
                current.clear();
            } else {
                current += c;
            }
        }
        // "Arial 10 bold" gives face Arial, 10 points, bold. Words after the size other than bold
        // and italic are ignored.
        if (parts.size() < 2 || std::atoi(parts[1].c_str()) <= 0) {
            error = "expected font FACE POINTS [bold] [italic]";
            return std::nullopt;
        }
        FontChoice f;
        f.face = parts[0];
        f.pointSize = std::atoi(parts[1].c_str());
        for (std::size_t i = 2; i < parts.size(); ++i) {
            f.bold = f.bold || parts[i] == "bold";
            f.italic = f.italic || parts[i] == "italic";
        }
        return FontAnswer(f);
    }
    if (word == "color") {
        int r = -1;
        int g = -1;
        int b = -1;
        // sscanf ignores anything after the third number, so "1 2 3 extra" is accepted. Each part
        // must lie between 0 and 255.
        if (std::sscanf(rest.c_str(), "%d %d %d", &r, &g, &b) != 3 || r < 0 || r > 255 || g < 0 || g > 255 || b < 0 ||
            b > 255) {
            error = "expected color R G B (0 to 255)";
            return std::nullopt;
        }
        return ColorAnswer(RGB(r, g, b));
    }
    if (word == "menu") {
        char* end = nullptr;
        long id = std::strtol(rest.c_str(), &end, 10);
        // strtol must consume the whole rest, so "12a" or "12 5" is refused.
        if (rest.empty() || *end != '\0' || id <= 0) {
            error = "expected menu COMMAND-ID";
            return std::nullopt;
        }
        return MenuAnswer(static_cast<UINT>(id));
    }
    if (word == "cancel") {
        // A bare "cancel" is marked anyKind, which lets Misfit accept it for a request of any
        // kind. "cancel open" cancels only an open request.
        if (rest.empty()) {
            Answer a = CancelAnswer(RequestKind::MessageBox);
            a.anyKind = true;
            return a;
        }
        bool ok = false;
        RequestKind kind = KindOf(text::GbkToLower(rest), ok);
        if (!ok) {
            error = "unknown kind \"" + rest + "\"";
            return std::nullopt;
        }
        return CancelAnswer(kind);
    }
    error = "unknown answer \"" + word + "\"";
    return std::nullopt;
}

}  // namespace

// number counts every physical line, blanks and '#' comments included, so an error names the line
// as it stands in the script. The loop runs while from <= size so that a last line without a
// newline is still read; after a final newline it reads one empty line, which is skipped. Each
// line is converted to GBK before parsing, and the error message back to UTF-8. The first bad line
// discards the whole queue and returns nullptr.
std::shared_ptr<AnswerQueue> ParseAnswerScript(std::string_view utf8, std::string* error) {
    auto queue = std::make_shared<AnswerQueue>();
    std::size_t number = 0;
    std::size_t from = 0;
    while (from <= utf8.size()) {
        std::size_t eol = utf8.find('\n', from);
        std::string_view raw = utf8.substr(from, eol == std::string_view::npos ? std::string_view::npos : eol - from);
        from = eol == std::string_view::npos ? utf8.size() + 1 : eol + 1;
        ++number;
        std::string line = Trim(text::Utf8ToGbk(raw));
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::string message;
        auto answer = ParseLine(line, message);
        if (!answer) {
            if (error) {
                *error = text::GbkToUtf8(text::Format("line %u: %s", static_cast<unsigned>(number), message));
            }
            return nullptr;
        }
        queue->Push(std::move(*answer));
    }
    return queue;
}

// Prints the request as UTF-8 on out_, then reads the reply as UTF-8 lines from in_.
std::optional<Answer> ConsoleDriver::Next(const Request& request) {
    auto say = [&](const std::string& gbk) { out_ << text::GbkToUtf8(gbk) << "\n"; };
    switch (request.kind) {
        case RequestKind::MessageBox:
            say(text::Format("[%s] %s", request.caption, request.text));
            say(text::Format("answer with one of: %s", detail::ButtonsName(request.type)));
            break;
        case RequestKind::Dialog:
            say(text::Format("dialog %u \"%s\":", request.id, request.caption));
            for (auto& line : UiDriver(request.window).Describe()) {
                say("  " + line);
            }
            say("actions (set ID TEXT, click ID, ...), an empty line or \"done\" to finish:");
            break;
        default:
            say(text::Format("%s \"%s\" %s", RequestKindName(request.kind), request.caption, request.text));
            if (request.window) {
                for (auto& line : UiDriver(request.window).Describe()) {
                    say("  " + line);
                }
            }
            for (auto& choice : request.choices) {
                say("  " + choice);
            }
            break;
    }
    out_.flush();
    std::string line;
    // A dialog takes several lines of actions, ending at an empty line, "done" or end of input. If
    // input ends before any action is read, there is no answer, which Ask turns into a cancel.
    // Actions read before end of input are still used.
    if (request.kind == RequestKind::Dialog) {
        std::vector<std::string> actions;
        while (std::getline(in_, line)) {
            std::string gbk = Trim(text::Utf8ToGbk(line));
            if (gbk.empty() || gbk == "done") {
                break;
            }
            actions.push_back(gbk);
        }
        if (actions.empty() && !in_) {
            return std::nullopt;
        }
        std::string joined;
        for (auto& a : actions) {
            // The lines are joined with "; " into one text that ActionsOf splits again with
            // SplitActions. The answer carries request.id, so it matches this dialog.
            joined += (joined.empty() ? "" : "; ") + a;
        }
        return DialogAnswer(request.id, ActionsOf(joined), joined);
    }
    if (!std::getline(in_, line)) {
        return std::nullopt;
    }
    std::string gbk = Trim(text::Utf8ToGbk(line));
    std::string error;
    std::optional<Answer> answer;
    // A reply is read as the rest of a script line: "yes" to a box becomes "box yes", and "1 2 3"
    // to a color request becomes "color 1 2 3". A prompt reply is taken verbatim, empty included.
    if (request.kind == RequestKind::MessageBox) {
        answer = ParseLine("box " + gbk, error);
    } else if (request.kind == RequestKind::Prompt) {
        answer = PromptAnswer(gbk);
    } else {
        answer = ParseLine(std::string(RequestKindName(request.kind)) + " " + gbk, error);
    }
    // An unparsed reply returns no answer after printing the reason, so the request is cancelled
    // rather than asked again.
    if (!answer) {
        say("not understood: " + error);
    }
    return answer;
}

}  // namespace platform::ui

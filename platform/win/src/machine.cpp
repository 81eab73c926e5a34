// The machine facts file and the events file under the root.
#include "platform/win/machine.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "fold_case.h"
#include "platform/text/encoding.h"
#include "platform/win/root.h"
#include "trim.h"

namespace platform::win {
namespace {

// Keeps RecordEvent's writes in order among this process's threads; other processes are kept apart
// only by the single append-mode write.
std::mutex eventMutex;

// Appends the file's bytes to out rather than replacing them; false means only that the file could
// not be opened.
bool ReadText(const std::string& path, std::string& out) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    char buffer[8192];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        out.append(buffer, got);
    std::fclose(file);
    return true;
}

// Takes only nonempty strings of decimal digits. strtoull sets ERANGE past 2^64-1, so
// "18446744073709551616" is rejected rather than clamped.
bool ParseNumber(const std::string& text, std::uint64_t* value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    errno = 0;
    *value = std::strtoull(text.c_str(), nullptr, 10);
    return errno == 0;
}

// Applies one "name = value" line; false when it is not understood.
bool ApplyLine(const std::string& name, const std::string& value, MachineFacts& facts) {
    // Names are compared in folded form against upper-case literals, so "Computer" and "computer"
    // both set the computer name.
    const std::string key = FoldCase(std::string_view(name));
    std::uint64_t number = 0;
    if (key == "COMPUTER" && !value.empty()) {
        facts.computerName = text::Utf8ToUtf16(value);
    } else if (key == "USER" && !value.empty()) {
        facts.userName = text::Utf8ToUtf16(value);
    } else if (key == "ELEVATION" && ParseNumber(value, &number) && number >= 1 && number <= 3) {
        facts.elevationType = static_cast<DWORD>(number);
    } else if (key.size() == 7 && key.compare(0, 5, "FREE ") == 0 && key[5] >= 'A' && key[5] <= 'Z' && key[6] == ':' &&
               ParseNumber(value, &number)) {
        facts.freeSpace[static_cast<char16_t>(key[5])] = number;
    } else if (key == "PROCESS" && !value.empty()) {
        facts.processes.push_back({text::Utf8ToUtf16(value), {}});
    } else if (key == "MODULE" && !value.empty() && !facts.processes.empty()) {
        facts.processes.back().modules.push_back(text::Utf8ToUtf16(value));
    } else {
        return false;
    }
    return true;
}

}  // namespace

std::string MachineFactsPath() { return GetRoot() + "/machine.txt"; }
std::string EventsPath() { return GetRoot() + "/events.txt"; }

MachineFacts ReadMachineFacts() {
    MachineFacts facts;
    std::string content;
    if (!ReadText(MachineFactsPath(), content))
        return facts;
    std::size_t start = 0;
    // Every line is counted, blank and comment lines too, so the number printed matches the line's
    // place in the file.
    int number = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        ++number;
        const std::string line = Trim(std::string_view(content).substr(start, end - start));
        // Without a final newline, end is content.size(), so start moves past the end and the loop
        // stops.
        start = end + 1;
        if (line.empty() || line[0] == '#')
            continue;
        // Splits at the first '=', so a value may itself contain '='.
        const auto equals = line.find('=');
        if (equals == std::string::npos || !ApplyLine(Trim(std::string_view(line).substr(0, equals)),
                                                      Trim(std::string_view(line).substr(equals + 1)), facts)) {
            std::fprintf(stderr, "machine.txt:%d: \"%s\" is not a fact this machine knows; left out\n", number,
                         line.c_str());
        }
    }
    return facts;
}

bool WriteMachineFacts(const MachineFacts& facts) {
    // Writes each fact in the "name = value" form that ReadMachineFacts and ApplyLine read back.
    std::string text = "# Facts of the machine this folder stands for.\n";
    text += "computer = " + text::Utf16ToUtf8(facts.computerName) + "\n";
    text += "user = " + text::Utf16ToUtf8(facts.userName) + "\n";
    text += "elevation = " + std::to_string(facts.elevationType) + "\n";
    for (const auto& [drive, bytes] : facts.freeSpace)
        text += std::string("free ") + static_cast<char>(drive) + ": = " + std::to_string(bytes) + "\n";
    for (const auto& process : facts.processes) {
        text += "process = " + text::Utf16ToUtf8(process.program) + "\n";
        for (const auto& module : process.modules)
            text += "module = " + text::Utf16ToUtf8(module) + "\n";
    }
    const std::string path = MachineFactsPath();
    // The text goes to a ".new" sibling and is renamed over the file, so a reader sees the old
    // facts or the new, whole.
    const std::string temporary = path + ".new";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // On a failed close, short write or failed rename, the temporary is removed and the old file
    // stays as it was.
    if (std::fclose(file) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

void RecordEvent(std::u16string_view line) {
    std::string text = text::Utf16ToUtf8(line);
    // Line breaks become spaces so one event is exactly one line when ReadEvents splits the file
    // on '\n'.
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    text += '\n';
    std::lock_guard lock(eventMutex);
    // One write of the whole line in append mode, so lines of several processes never mix.
    const int file = ::open(EventsPath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (file < 0) {
        std::fprintf(stderr, "events: cannot record \"%s\"\n", text.c_str());
        return;
    }
    // A short write is only reported. The part already appended stays in the file.
    if (::write(file, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        std::fprintf(stderr, "events: \"%s\" was not recorded whole\n", text.c_str());
    ::close(file);
}

std::vector<std::u16string> ReadEvents() {
    std::vector<std::u16string> lines;
    std::string content;
    if (!ReadText(EventsPath(), content))
        return lines;
    std::size_t start = 0;
    while (start < content.size()) {
        // A final trailing newline adds no empty entry, because start then equals the size. An
        // empty line between two newlines yields an empty string.
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        lines.push_back(text::Utf8ToUtf16(std::string_view(content).substr(start, end - start)));
        start = end + 1;
    }
    return lines;
}

}  // namespace platform::win

// The shell link object and its readable ".lnk" text.
#include "platform/win/shell_link.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "file_support.h"
#include "platform/text/encoding.h"
#include "platform/win/file_handles.h"

namespace platform::win {
namespace {

// The first line a saved link must match exactly; Parse rejects any text whose first line differs,
// after an optional UTF-8 byte order mark and a trailing carriage return are removed.
constexpr std::string_view kHeader = "[Dero shell link]";

// Converts the value to UTF-8 and percent-encodes only '%', carriage return and line feed, so each
// value fits on one line of the text. For example, "a%b" followed by a line feed and "c" becomes
// "a%25b%0Ac". Every other byte passes through unchanged, including '=' and the bytes of non-ASCII
// characters.
std::string Escape(const std::u16string& value) {
    std::string out;
    for (const char c : text::Utf16ToUtf8(value)) {
        // The percent sign is encoded as well, so that a literal "%0A" inside a value comes back
        // as text rather than as a line feed.
        if (c == '%')
            out += "%25";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out;
}

// Reverses Escape on the UTF-8 bytes before converting back, so multi-byte characters survive
// intact. Only the three upper-case codes that Escape writes are recognised.
std::u16string Unescape(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '%' && i + 2 < value.size()) {
            const std::string_view code = value.substr(i + 1, 2);
            if (code == "25")
                out += '%';
            else if (code == "0D")
                out += '\r';
            else if (code == "0A")
                out += '\n';
            else {
                // Any other code keeps the '%' as ordinary text and moves on by one byte only, so
                // "%41" stays "%41".
                out += '%';
                continue;
            }
            // Skips the two code characters; together with the loop's ++i, all three bytes of the
            // sequence are consumed.
            i += 2;
        } else {
            out += value[i];
        }
    }
    return text::Utf8ToUtf16(out);
}

// Copies as much of the value as fits and always terminates the buffer, truncating without
// reporting it. With a size of 4 and the value "abcdef", the buffer gets "abc" and the result is
// still S_OK. A null buffer or a size of zero or less fails with E_INVALIDARG and leaves the
// buffer untouched.
HRESULT CopyOut(const std::u16string& value, LPWSTR buffer, int size) {
    if (!buffer || size <= 0)
        return E_INVALIDARG;
    const std::size_t n = std::min(value.size(), static_cast<std::size_t>(size - 1));
    std::copy_n(value.begin(), n, buffer);
    buffer[n] = 0;
    return S_OK;
}

// Falls back to ERROR_INVALID_FUNCTION when no last error was recorded, so a failed call is never
// turned into a success code.
HRESULT LastErrorResult() { return HRESULT_FROM_WIN32(GetLastError() ? GetLastError() : ERROR_INVALID_FUNCTION); }

// Accepts one optional leading '-' followed by at least one digit and nothing else, so "", "-",
// "+5" and "1 " are all rejected. Before each digit the running value must not exceed 100000000.
// As a result "1000000000" parses, while "10000000000" fails on its eleventh digit, and the result
// stays far below the limit of long.
bool ParseInt(std::string_view text, long* value) {
    if (text.empty())
        return false;
    std::size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size())
        return false;
    long result = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9' || result > 100000000)
            return false;
        result = result * 10 + (text[i] - '0');
    }
    *value = text[0] == '-' ? -result : result;
    // *value is written only on success, so a rejected text leaves the caller's number as it was.
    return true;
}

// Holds every link property as a member; the IShellLinkW setters change only those members and set
// dirty_. The IPersistFile Load and Save move all of them to and from the line-based text that
// Text builds and Parse reads.
class ShellLink final : public IShellLinkW, public IPersistFile {
public:
    // Both interfaces share one object. IUnknown comes back through the IShellLinkW base and
    // IPersist through IPersistFile. Each successful call adds a reference that the caller must
    // release.
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IShellLinkW) {
            *object = static_cast<IShellLinkW*>(this);
        } else if (iid == IID_IPersistFile || iid == IID_IPersist) {
            *object = static_cast<IPersistFile*>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++references_; }
    // The decremented count is kept in a local because at zero the object deletes itself, so no
    // member may be read after that.
    ULONG Release() override {
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

    // When find data is asked for, it is zeroed and only cFileName is filled, with the file-name
    // part of the target cut to MAX_PATH characters; the flags are ignored. A CopyOut failure on
    // the main buffer is returned first. Otherwise an empty target gives S_FALSE even though the
    // buffer was written.
    HRESULT GetPath(LPWSTR file, int size, WIN32_FIND_DATAW* findData, DWORD) override {
        if (findData) {
            std::memset(findData, 0, sizeof *findData);
            const std::u16string name(FileNameOf(target_));
            CopyOut(name, findData->cFileName, MAX_PATH);
        }
        const HRESULT copied = CopyOut(target_, file, size);
        return FAILED(copied) ? copied : target_.empty() ? S_FALSE : S_OK;
    }
    // ID lists are not supported, but the output is still cleared so that a caller never reads an
    // uninitialised pointer.
    HRESULT GetIDList(PIDLIST_ABSOLUTE* list) override {
        if (list)
            *list = nullptr;
        return E_NOTIMPL;
    }
    HRESULT SetIDList(PCIDLIST_ABSOLUTE) override { return E_NOTIMPL; }
    HRESULT GetDescription(LPWSTR name, int size) override { return CopyOut(description_, name, size); }
    HRESULT SetDescription(LPCWSTR name) override { return Set(description_, name); }
    HRESULT GetWorkingDirectory(LPWSTR folder, int size) override { return CopyOut(folder_, folder, size); }
    HRESULT SetWorkingDirectory(LPCWSTR folder) override { return Set(folder_, folder); }
    HRESULT GetArguments(LPWSTR arguments, int size) override { return CopyOut(arguments_, arguments, size); }
    HRESULT SetArguments(LPCWSTR arguments) override { return Set(arguments_, arguments); }
    HRESULT GetHotkey(WORD* hotkey) override {
        if (!hotkey)
            return E_POINTER;
        *hotkey = hotkey_;
        return S_OK;
    }
    HRESULT SetHotkey(WORD hotkey) override {
        hotkey_ = hotkey;
        dirty_ = true;
        return S_OK;
    }
    HRESULT GetShowCmd(int* show) override {
        if (!show)
            return E_POINTER;
        *show = show_;
        return S_OK;
    }
    HRESULT SetShowCmd(int show) override {
        show_ = show;
        dirty_ = true;
        return S_OK;
    }
    // The index is written before the path is copied, so it is set even when CopyOut then fails on
    // a bad buffer.
    HRESULT GetIconLocation(LPWSTR iconPath, int size, int* index) override {
        if (!index)
            return E_POINTER;
        *index = iconIndex_;
        return CopyOut(iconPath_, iconPath, size);
    }
    HRESULT SetIconLocation(LPCWSTR iconPath, int index) override {
        iconIndex_ = index;
        return Set(iconPath_, iconPath);
    }
    // Both calls are accepted and ignored, reporting success without changing anything.
    HRESULT SetRelativePath(LPCWSTR, DWORD) override { return S_OK; }
    HRESULT Resolve(HWND, DWORD) override { return S_OK; }
    // Unlike the other string setters, a null target is refused instead of being stored as empty.
    HRESULT SetPath(LPCWSTR file) override {
        if (!file)
            return E_INVALIDARG;
        return Set(target_, file);
    }

    HRESULT GetClassID(CLSID* clsid) override {
        if (!clsid)
            return E_POINTER;
        *clsid = CLSID_ShellLink;
        return S_OK;
    }
    // Every setter sets the flag; a successful Load clears it, and so does a Save that adopts its
    // path.
    HRESULT IsDirty() override { return dirty_ ? S_OK : S_FALSE; }
    HRESULT Load(LPCOLESTR fileName, DWORD) override;
    HRESULT Save(LPCOLESTR fileName, BOOL remember) override;
    HRESULT SaveCompleted(LPCOLESTR) override { return S_OK; }
    // The copy comes from CoTaskMemAlloc, and the caller frees it with CoTaskMemFree. When no file
    // has been loaded or adopted yet, the result is S_FALSE with a null pointer.
    HRESULT GetCurFile(LPOLESTR* fileName) override {
        if (!fileName)
            return E_POINTER;
        *fileName = nullptr;
        if (current_.empty())
            return S_FALSE;
        auto* copy = static_cast<WCHAR*>(CoTaskMemAlloc((current_.size() + 1) * sizeof(WCHAR)));
        if (!copy)
            return E_OUTOFMEMORY;
        std::copy(current_.begin(), current_.end(), copy);
        copy[current_.size()] = 0;
        *fileName = copy;
        return S_OK;
    }

private:
    // A null value clears the field. Every call marks the object dirty, even when the value is
    // unchanged.
    HRESULT Set(std::u16string& field, LPCWSTR value) {
        field = value ? value : u"";
        dirty_ = true;
        return S_OK;
    }
    std::string Text() const;
    bool Parse(std::string_view text);

    // Starts at one for the creator's reference, which CreateShellLink gives back after
    // QueryInterface.
    std::atomic<ULONG> references_{1};
    // current_ is the file last loaded or adopted by Save; it never appears in the text.
    std::u16string target_, arguments_, folder_, description_, iconPath_, current_;
    int iconIndex_ = 0;
    int show_ = 1;  // SW_SHOWNORMAL
    WORD hotkey_ = 0;
    bool dirty_ = false;
};

// Writes the header, then one Key=value line per property in a fixed order, each line ending in
// CRLF. Strings go through Escape and numbers are written in decimal, so a new link contributes
// "IconIndex=0", "ShowCommand=1" and "Hotkey=0".
std::string ShellLink::Text() const {
    std::string text(kHeader);
    text += "\r\nTarget=" + Escape(target_);
    text += "\r\nArguments=" + Escape(arguments_);
    text += "\r\nWorkingDirectory=" + Escape(folder_);
    text += "\r\nDescription=" + Escape(description_);
    text += "\r\nIconLocation=" + Escape(iconPath_);
    text += "\r\nIconIndex=" + std::to_string(iconIndex_);
    text += "\r\nShowCommand=" + std::to_string(show_);
    text += "\r\nHotkey=" + std::to_string(hotkey_);
    text += "\r\n";
    return text;
}

// Splits lines on LF and drops a trailing CR, so files with either line ending load. Lines without
// '=' and unknown keys are skipped, and a repeated key keeps its last value. Values collect in a
// scratch object and are copied in only after the whole text is accepted, so a rejected text
// leaves this object unchanged.
bool ShellLink::Parse(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::size_t start = 0;
    bool first = true;
    // Keys that are absent take the scratch object's defaults (empty strings, index 0, show
    // command 1, hotkey 0), not this object's earlier values.
    ShellLink parsed;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        // When the last line has no LF, end equals the size and start moves one past it, which
        // ends the loop.
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (first) {
            if (line != kHeader)
                return false;
            first = false;
            continue;
        }
        // Only the first '=' splits the line, so a value may itself contain '='.
        const auto equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view key = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        long number = 0;
        // A numeric value that ParseInt rejects is ignored. The hotkey must also lie between 0 and
        // 0xFFFF to fit a WORD, so "Hotkey=70000" keeps the default 0.
        if (key == "Target")
            parsed.target_ = Unescape(value);
        else if (key == "Arguments")
            parsed.arguments_ = Unescape(value);
        else if (key == "WorkingDirectory")
            parsed.folder_ = Unescape(value);
        else if (key == "Description")
            parsed.description_ = Unescape(value);
        else if (key == "IconLocation")
            parsed.iconPath_ = Unescape(value);
        else if (key == "IconIndex" && ParseInt(value, &number))
            parsed.iconIndex_ = static_cast<int>(number);
        else if (key == "ShowCommand" && ParseInt(value, &number))
            parsed.show_ = static_cast<int>(number);
        else if (key == "Hotkey" && ParseInt(value, &number) && number >= 0 && number <= 0xFFFF)
            parsed.hotkey_ = static_cast<WORD>(number);
    }
    // Empty text, or text that is only a byte order mark, never reaches the header check and is
    // rejected here.
    if (first)
        return false;
    target_ = std::move(parsed.target_);
    arguments_ = std::move(parsed.arguments_);
    folder_ = std::move(parsed.folder_);
    description_ = std::move(parsed.description_);
    iconPath_ = std::move(parsed.iconPath_);
    iconIndex_ = parsed.iconIndex_;
    show_ = parsed.show_;
    hotkey_ = parsed.hotkey_;
    return true;
}

// The mode flags are ignored. A missing file or folder is reported as STG_E_FILENOTFOUND, any
// other open error as its Win32 code, and text that does not parse as E_FAIL. In each failing case
// the properties stay as they were.
HRESULT ShellLink::Load(LPCOLESTR fileName, DWORD) {
    if (!fileName || !*fileName)
        return E_INVALIDARG;
    const HANDLE file = CreateFileW(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? STG_E_FILENOTFOUND
                                                                              : HRESULT_FROM_WIN32(error);
    }
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    BOOL ok;
    // A link is a few hundred bytes; anything far larger is not one.
    while ((ok = ReadFile(file, buffer, sizeof buffer, &got, nullptr)) && got > 0 && text.size() < (1u << 20))
        text.append(buffer, got);
    // ok reflects only the last ReadFile call, so stopping at end of file (a zero-byte read) or at
    // the size limit counts as success.
    const HRESULT readResult = ok ? S_OK : LastErrorResult();
    CloseHandle(file);
    if (FAILED(readResult))
        return readResult;
    if (!Parse(text))
        return E_FAIL;
    current_ = fileName;
    dirty_ = false;
    return S_OK;
}

// A null name means the current file; when there is none, the call fails with E_INVALIDARG.
// CREATE_ALWAYS replaces the file whole, and it is opened without sharing. The object adopts the
// path and becomes clean only when remember is set or the current file was used. Saving a copy
// elsewhere with remember FALSE therefore leaves dirty_ and current_ as they were.
HRESULT ShellLink::Save(LPCOLESTR fileName, BOOL remember) {
    const std::u16string path = fileName ? std::u16string(fileName) : current_;
    if (path.empty())
        return E_INVALIDARG;
    const std::string text = Text();
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return LastErrorResult();
    DWORD written = 0;
    HRESULT result =
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ? S_OK : LastErrorResult();
    // A failed close also fails the save, but it does not replace an earlier write error.
    if (!CloseHandle(file) && SUCCEEDED(result))
        result = LastErrorResult();
    if (FAILED(result)) {
        // Never leave half a link behind as if it were one.
        DeleteFileW(path.c_str());
        return result;
    }
    if (remember || !fileName) {
        current_ = path;
        dirty_ = false;
    }
    return S_OK;
}

// QueryInterface adds the caller's reference and Release drops the creator's. On success the
// caller holds the only reference; on failure the object is deleted.
HRESULT CreateShellLink(REFIID iid, void** object) {
    auto* link = new ShellLink();
    const HRESULT result = link->QueryInterface(iid, object);
    link->Release();
    return result;
}

// Runs the registration during static initialisation; the variable exists only so that the lambda
// runs.
const bool registered = [] {
    RegisterComClass(CLSID_ShellLink, &CreateShellLink);
    return true;
}();

}  // namespace
}  // namespace platform::win

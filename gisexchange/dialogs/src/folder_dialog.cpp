/*
 * Runs the shell folder browser with an added path edit box, and accepts only a folder that passes
 * ValidateFolder, offering to create it if missing. DoModal passes m_info, whose lParam is this
 * object, to SHBrowseForFolderA. BrowseCallback routes init and selection changes back to the
 * object, and OnInitialized subclasses the browser into m_browserWnd so its OnCommand sees edits
 * and the OK button. That handler writes m_path and m_accepted, which are the result. DoModal
 * returns 1 only when it accepted the path, and the subclass is removed when the browser closes or
 * the object dies.
 */
#include "gisexchange/folder_dialog.h"

#include <cstring>

#include "drawingutil/browse_folder.h"
#include "platform/text/gbk.h"
#include "platform/ui/messages.h"
#include "platform/win/files.h"

namespace gisexchange {
namespace {

bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string EditText(HWND browser) {
    char text[MAX_PATH] = {};
    GetWindowTextA(GetDlgItem(browser, kFolderEditId), text, sizeof text);
    return text;
}

// Cuts on a character boundary so a double-byte character is never split, then copies the
// terminator as well.
void CopyPath(char (&to)[MAX_PATH], const std::string& from) {
    const std::string fitted = platform::text::TruncateGbk(from, MAX_PATH - 1);
    std::memcpy(to, fitted.c_str(), fitted.size() + 1);
}

}  // namespace

CFolderDialog::CFolderDialog(const char* caption, const char* prompt, const char* startFolder, CWnd* parent, UINT flags)
    : m_caption(caption != nullptr ? caption : ""),
      m_prompt(prompt != nullptr ? prompt : ""),
      m_startFolder(startFolder != nullptr ? startFolder : ""),
      m_browserWnd(*this) {
    // m_info keeps pointers into this object's strings and buffers, so the object must stay alive
    // and unmoved until DoModal returns.
    m_owner = parent != nullptr ? parent->GetSafeHwnd() : nullptr;
    m_info.hwndOwner = m_owner;
    m_info.pidlRoot = nullptr;
    m_info.pszDisplayName = m_displayName;
    m_info.lpszTitle = m_prompt.c_str();
    m_info.ulFlags = flags;
    m_info.lpfn = &CFolderDialog::BrowseCallback;
    m_info.lParam = reinterpret_cast<LPARAM>(this);
}

CFolderDialog::~CFolderDialog() {
    if (m_browserWnd.GetSafeHwnd() != nullptr)
        m_browserWnd.UnsubclassWindow();
}

int CFolderDialog::DoModal() {
    LPMALLOC allocator = nullptr;
    // Without the shell allocator the returned item list could not be freed, so the dialog is not
    // shown at all.
    if (SHGetMalloc(&allocator) != S_OK || allocator == nullptr)
        return -1;
    // Reset on each call; only the OK handler of the subclassed browser sets it.
    m_accepted = false;
    LPITEMIDLIST list = SHBrowseForFolderA(&m_info);
    if (list != nullptr)
        allocator->Free(list);
    allocator->Release();
    // The browser window is gone after SHBrowseForFolderA returns, so the subclass is released
    // here before the next run.
    if (m_browserWnd.GetSafeHwnd() != nullptr)
        m_browserWnd.UnsubclassWindow();
    m_browser = nullptr;
    return m_accepted ? 1 : -1;
}

// The data argument carries the object stored in m_info.lParam; every message returns 0.
int CFolderDialog::BrowseCallback(HWND hwnd, UINT msg, LPARAM lParam, LPARAM data) {
    auto* dialog = reinterpret_cast<CFolderDialog*>(data);
    if (dialog == nullptr)
        return 0;
    if (msg == BFFM_INITIALIZED)
        dialog->OnInitialized(hwnd);
    else if (msg == BFFM_SELCHANGED)
        dialog->OnSelectionChanged(reinterpret_cast<LPCITEMIDLIST>(lParam));
    return 0;
}

void CFolderDialog::OnInitialized(HWND browser) {
    m_browser = browser;
    if (!m_caption.empty())
        SetWindowTextA(browser, m_caption.c_str());
    // Subclassing routes the browser's WM_COMMAND messages to CBrowserWnd::OnCommand.
    m_browserWnd.SubclassWindow(browser);
    ShowWindow(AddFolderPathEdit(browser, kFolderEditId), SW_SHOW);
    // There is no current directory to fall back on: without a start folder nothing is selected.
    if (!m_startFolder.empty())
        SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(m_startFolder.c_str()));
}

void CFolderDialog::OnSelectionChanged(LPCITEMIDLIST item) {
    char path[MAX_PATH] = {};
    ShowChosenFolder(m_browser, kFolderEditId, item, path);
}

BOOL CFolderDialog::CBrowserWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // Each edit keeps m_path in step with the box, and the OK button is enabled only while the box
    // holds text.
    if (id == static_cast<UINT>(kFolderEditId) && code == EN_CHANGE) {
        const std::string text = EditText(m_hWnd);
        CopyPath(owner_.m_path, text);
        ::SendMessageA(m_hWnd, BFFM_ENABLEOK, 0, text.empty() ? 0 : 1);
        return TRUE;
    }
    // OK is handled here, returning TRUE so the browser's own handling of it does not run; the
    // dialog closes only when ValidateFolder returns 0, else focus goes back to the box.
    if (id == IDOK && code == BN_CLICKED) {
        CopyPath(owner_.m_path, EditText(m_hWnd));
        if (owner_.ValidateFolder(owner_.m_path) == 0) {
            owner_.m_accepted = true;
            EndDialog(m_hWnd, 1);
        } else {
            ::SetFocus(::GetDlgItem(m_hWnd, kFolderEditId));
        }
        return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}

// Rejects empty names, a leading tab, blank or dot, any single-byte reserved character, and a
// trailing tab, blank or dot; e.g. "a." fails because last is 1, the final index, and that byte is
// a dot.
bool CFolderDialog::IsValidFolderName(std::string_view name) {
    if (name.empty())
        return false;
    auto edge = [](char c) { return c == '\t' || c == ' ' || c == '.'; };
    if (edge(name.front()))
        return false;
    // The last character may be double-byte, whose trail byte is no dot or blank.
    std::size_t last = 0;
    for (std::size_t at = 0; at < name.size(); at += platform::text::GbkCharLength(name, at)) {
        last = at;
        if (platform::text::GbkCharLength(name, at) == 1 && std::strchr("\"*/:<>?\\|", name[at]) != nullptr)
            return false;
    }
    return !(last == name.size() - 1 && edge(name.back()));
}

// Returns 0 for a valid path, 1 for an invalid one and 2 when a folder could not be created. The
// path must start with a drive letter, a colon and a backslash.
int CFolderDialog::CheckOrCreatePath(const char* path, bool checkOnly) {
    if (path == nullptr)
        return 1;
    const std::string text(path);
    if (text.size() <= 2)
        return 1;
    const char drive = text[0];
    if (!((drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z')) || text[1] != ':' || text[2] != '\\')
        return 1;
    if (text.size() == 3)
        return checkOnly || IsFolder(text) ? 0 : 2;
    std::size_t start = 3;
    for (;;) {
        // Separators are found character by character: a trail byte may look like a backslash.
        const std::size_t end = platform::text::GbkFind(text, '\\', start);
        const std::size_t stop = end == std::string::npos ? text.size() : end;
        if (!IsValidFolderName(std::string_view(text).substr(start, stop - start)))
            return 1;
        if (!checkOnly) {
            const std::string folder = text.substr(0, stop);
            // Each prefix is created in turn, so "C:\a\b" makes "C:\a" and then "C:\a\b"; a
            // failure on an existing folder is harmless because IsFolder decides.
            CreateDirectoryA(folder.c_str(), nullptr);
            if (!IsFolder(folder))
                return 2;
        }
        if (end == std::string::npos)
            return 0;
        start = end + 1;
        // A trailing backslash, as in "C:\a\", leaves an empty last name and counts as invalid.
        if (start == text.size())
            return 1;
    }
}

// Returns 0 when the folder exists or was just created, -1 without a message when the user
// declines creation, else the code from CheckOrCreatePath after a warning.
int CFolderDialog::ValidateFolder(const char* path) {
    int code = CheckOrCreatePath(path, true);
    if (code == 0) {
        if (IsFolder(path))
            return 0;
        if (MessageBoxA(m_browser, "The folder:\n\ndoes not exist. Do you want the folder to be created?\n\n",
                        m_caption.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return -1;
        code = CheckOrCreatePath(path, false);
        if (code == 0)
            return 0;
    }
    MessageBoxA(m_browser,
                code == 1 ? "The folder:\n\nis invalid. Please reenter.\n\n"
                          : "The folder:\n\ncan not be created. Please double check.\n\n",
                m_caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
    return code;
}

}  // namespace gisexchange

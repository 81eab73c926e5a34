/*
 * Wraps the shell's folder browser. BrowseForFolder runs the dialog and returns the chosen path
 * ending in a backslash. AddFolderPathEdit and ShowChosenFolder work on a browser window already
 * shown: the first puts an edit box above the folder tree in place of the status line, and the
 * second keeps that edit, the status text and the OK button in step with the chosen item.
 */
#include "drawingutil/browse_folder.h"

#include "platform/cad/main_frame.h"
#include "platform/text/gbk.h"
#include "platform/ui/folder_browser.h"
#include "platform/ui/messages.h"

bool BrowseForFolder(const char* title, std::string& path) {
    LPMALLOC allocator = nullptr;
    // The shell allocator frees the item list SHBrowseForFolderA returns; it is released on every
    // later path.
    if (SHGetMalloc(&allocator) != S_OK || allocator == nullptr)
        return false;
    char display[MAX_PATH] = {};
    BROWSEINFOA info;
    info.hwndOwner = adsw_acadMainWnd();
    info.pszDisplayName = display;
    info.lpszTitle = title;
    info.ulFlags = BIF_DONTGOBELOWDOMAIN;
    LPITEMIDLIST list = SHBrowseForFolderA(&info);
    if (list == nullptr) {
        allocator->Release();
        return false;
    }
    char chosen[MAX_PATH] = {};
    // The list is resolved to a path before it is freed; a folder with no file-system path fails
    // here.
    bool resolved = SHGetPathFromIDListA(list, chosen) != FALSE;
    allocator->Free(list);
    allocator->Release();
    if (!resolved)
        return false;
    path = chosen;
    // A root such as "C:\" already ends in a separator; a trail byte that looks like one does not.
    bool endsInSeparator =
        !path.empty() && path.back() == '\\' && platform::text::IsGbkCharBoundary(path, path.size() - 1);
    if (!endsInSeparator)
        path += '\\';
    return true;
}

namespace {
constexpr int kPathEditTopGap = 27;
constexpr int kPathEditBottomGap = 4;
}  // namespace

HWND AddFolderPathEdit(HWND browser, int editId) {
    ShowWindow(GetDlgItem(browser, 0x3743), SW_HIDE);  // the browser's status line
    RECT tree{};
    GetWindowRect(GetDlgItem(browser, 0x3741), &tree);  // the browser's folder tree
    // The tree's corners are taken into the dialog's client coordinates, so the edit can be placed
    // relative to the tree.
    POINT topLeft{tree.left, tree.top}, bottomRight{tree.right, tree.bottom};
    ScreenToClient(browser, &topLeft);
    ScreenToClient(browser, &bottomRight);
    // The edit spans the tree's width and is 23 pixels high (27 - 4); its top is 27 pixels above
    // the tree, which leaves a 4-pixel gap to it.
    HWND edit =
        CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, topLeft.x,
                        topLeft.y - kPathEditTopGap, bottomRight.x - topLeft.x, kPathEditTopGap - kPathEditBottomGap,
                        browser, reinterpret_cast<HMENU>(static_cast<INT_PTR>(editId)), nullptr, nullptr);
    // The edit takes the dialog's own font, so it matches the other controls.
    SendMessageA(edit, WM_SETFONT, static_cast<WPARAM>(SendMessageA(browser, WM_GETFONT, 0, 0)), TRUE);
    return edit;
}

void ShowChosenFolder(HWND browser, int editId, LPCITEMIDLIST item, char (&path)[MAX_PATH]) {
    path[0] = '\0';
    // Only a path with a drive letter, such as "C:\Data", is kept. A network path
    // ("\\server\share") or an unresolved item leaves the path empty, the OK button disabled and
    // the edit blank.
    if (item == nullptr || !SHGetPathFromIDListA(item, path) || path[1] != ':')
        path[0] = '\0';
    SendMessageA(browser, BFFM_ENABLEOK, 0, path[0] != '\0' ? 1 : 0);
    SendMessageA(browser, BFFM_SETSTATUSTEXTA, 0, reinterpret_cast<LPARAM>(path));
    SetWindowTextA(GetDlgItem(browser, editId), path);
}

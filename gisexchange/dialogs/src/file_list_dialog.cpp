/*
 * Collects MapGIS files into four grid lists, one per category, and on OK copies the ticked rows
 * out for the caller. Files arrive through OnAddFiles, either picked singly or read from the
 * entries of a .mpj project. AddFile sorts each file into a list by its extension, and m_paths
 * keeps the full path for the same row. OnAutoMatch fills the kind column of the point, line and
 * area lists by testing each file title against the caller's patterns. The caller must fill
 * m_names and m_patterns before DoModal, because OnInitDialog builds the drop-down choices from
 * them.
 */
#include "gisexchange/file_list_dialog.h"

#include <algorithm>
#include <cstring>

#include "platform/gis/mapprj60.h"
#include "platform/text/gbk.h"
#include "platform/ui/afx_common_dialogs.h"
#include "platform/ui/messages.h"
#include "platform/win/system_info.h"

namespace gisexchange {
namespace {

// The last choice in every kind column, and the kind OnAutoMatch writes when no pattern matches.
constexpr const char* kTerrain = "地形";
// Size in chars of the buffer that receives the names from a multi-select file dialog.
constexpr int kNameBufferSize = 26000;
constexpr int kListIds[] = {kPointListId, kLineListId, kAreaListId, kTableListId};
// Indexed like Category, so AddFile can turn an extension match straight into a list index.
constexpr const char* kExtensions[] = {".wt", ".wl", ".wp", ".wb"};

// Puts a ";" after every part, the last one too; OnInitDialog trims that final separator.
std::string Join(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts)
        text += part + ";";
    return text;
}

// The part after the last backslash, found character by character.
std::string FileName(const std::string& path) {
    const std::size_t slash = platform::text::GbkFindLast(path, '\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file name without its extension.
std::string FileTitle(const std::string& path) {
    std::string name = FileName(path);
    const std::size_t dot = platform::text::GbkFindLast(name, '.');
    if (dot != std::string::npos)
        name.resize(dot);
    return name;
}

// Case-sensitive, which is why paths are lowercased before their extensions are tested.
bool EndsWith(const std::string& text, std::string_view tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Where the part (with "?" for any character) first occurs in the title at or after `from`.
std::size_t FindPart(std::string_view title, std::string_view part, std::size_t from) {
    // Guards the loop bound below, which would otherwise start with a part longer than the title.
    if (part.size() > title.size())
        return std::string_view::npos;
    for (std::size_t at = from; at + part.size() <= title.size(); ++at) {
        bool same = true;
        for (std::size_t i = 0; i < part.size() && same; ++i)
            same = part[i] == '?' || part[i] == title[at + i];
        if (same)
            return at;
    }
    return std::string_view::npos;
}

}  // namespace

// Splits the pattern at each star, e.g. "*_L" gives parts "" and "_L"; for title "ROAD_L" the
// empty first part anchors at 0, "_L" is found at 4, and at = 6 equals the title size, so it
// matches.
bool MatchesFilePattern(std::string_view title, std::string_view pattern) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t star = pattern.find('*', start);
        parts.push_back(pattern.substr(start, star == std::string_view::npos ? std::string_view::npos : star - start));
        if (star == std::string_view::npos)
            break;
        start = star + 1;
    }
    // A trailing star leaves an empty last part, so the end of the title need not be reached.
    const bool endsWithStar = parts.size() > 1 && parts.back().empty();
    // The first part anchors at the start.
    if (FindPart(title.substr(0, std::min(title.size(), parts[0].size())), parts[0], 0) != 0)
        return false;
    // Later parts are searched only after the text used by earlier ones, so they match in order.
    std::size_t at = parts[0].size();
    for (std::size_t i = 1; i < parts.size(); ++i) {
        if (parts[i].empty())
            continue;
        const std::size_t found = FindPart(title, parts[i], at);
        if (found == std::string_view::npos)
            return false;
        at = found + parts[i].size();
        // Only the last non-empty part, when no star follows it, must end exactly at the end of
        // the title.
        if (i + 1 == parts.size() && !endsWithStar)
            return at == title.size();
    }
    return true;
}

BEGIN_MESSAGE_MAP(CFileListDialog, CDialog)
ON_BN_CLICKED(kAddFilesId, OnAddFiles)
ON_BN_CLICKED(kAutoMatchId, OnAutoMatch)
ON_NOTIFY_RANGE(LVN_COLUMNCLICK, kPointListId, kTableListId, OnColumnClick)
END_MESSAGE_MAP()

CFileListDialog::CFileListDialog(CWnd* parent) : CDialog(kFileListDialogId, parent) {
    // Every matching switch starts on; DoDataExchange then shows and reads these values.
    std::fill(std::begin(m_match), std::end(m_match), 1);
}

void CFileListDialog::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    for (int i = 0; i < kCategoryCount; ++i)
        DDX_Control(dx, kListIds[i], m_lists[i]);
    // Relies on the check box ids being consecutive from kFirstMatchCheckId, one per element of
    // m_match.
    for (int i = 0; i < kMatchCheckCount; ++i)
        DDX_Check(dx, kFirstMatchCheckId + i, m_match[i]);
}

BOOL CFileListDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    for (int i = 0; i < kCategoryCount; ++i) {
        CGridListCtrl& list = m_lists[i];
        list.InsertColumn(0, "选择", LVCFMT_LEFT, 130);
        list.InsertColumn(1, "路径", LVCFMT_LEFT, i == kLines ? 320 : 330);
        list.InsertColumn(2, i == kTables ? "表名" : "表类型", LVCFMT_LEFT, 70);
        list.SetColumnReadOnly(0, 1);
        list.SetColumnReadOnly(1, 1);
        if (i == kTables) {
            list.SetColumnReadOnly(2, 1);
        } else {
            // The table list gets no choices, because its column 2 holds a read-only table name
            // instead.
            std::vector<std::string> choices = m_names[i];
            choices.push_back(kTerrain);
            std::string joined = Join(choices);
            // Safe because choices always holds kTerrain, so Join never returns an empty string.
            joined.pop_back();
            list.SetColumnChoices(2, joined.c_str());
        }
        list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_SUBITEMIMAGES | LVS_EX_CHECKBOXES |
                              LVS_EX_FULLROWSELECT);
        // The grid's WM_SETFONT handler forces the list to measure its rows again, so each row
        // gets the grid's fixed height.
        list.SendMessage(WM_SETFONT, 0, 0);
    }
    return TRUE;
}

// Searches all four lists, so one path is never added twice, even under another category.
bool CFileListDialog::Holds(const std::string& path) const {
    for (const auto& paths : m_paths)
        if (std::find(paths.begin(), paths.end(), path) != paths.end())
            return true;
    return false;
}

void CFileListDialog::AddFile(const std::string& path, const std::string& title) {
    if (Holds(path))
        return;
    // Files whose extension is none of the four are silently skipped.
    int category = -1;
    for (int i = 0; i < kCategoryCount; ++i)
        if (EndsWith(path, kExtensions[i]))
            category = i;
    if (category < 0)
        return;
    CGridListCtrl& list = m_lists[category];
    // Rows are only ever added at the end, here, so row n of a list stays paired with
    // m_paths[category][n].
    const int row = list.InsertItem(list.GetItemCount(), title.c_str());
    char shortPath[MAX_PATH] = {};
    // The short form is shown when the system gives one; otherwise the long path, cut to fit the
    // buffer on a character boundary, is shown instead.
    if (GetShortPathNameA(path.c_str(), shortPath, MAX_PATH) == 0 || shortPath[0] == '\0')
        std::strncpy(shortPath, platform::text::TruncateGbk(path, MAX_PATH - 1).c_str(), MAX_PATH - 1);
    list.SetItemText(row, 1, shortPath);
    m_paths[category].push_back(path);
    if (category == kTables) {
        // For a file picked directly the title is its name, e.g. "roads.wb" becomes "ROADS.WB" and
        // then "ROADS".
        std::string table = platform::text::GbkToUpper(FileName(title));
        if (EndsWith(table, ".WB"))
            table.resize(table.size() - 3);
        list.SetItemText(row, 2, table.c_str());
    }
}

void CFileListDialog::OnAddFiles() {
    CFileDialog dialog(TRUE, "*.mpj", nullptr, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                       "MapGis(*.mpj)|*.mpj|点文件(*.wt)|*.wt|线文件(*.wl)|*.wl|面文件(*.wp)|*.wp|表文件(*.wb)|*.wb||",
                       this);
    // Given to the dialog as its file buffer so that many selected names fit; the vector must
    // outlive DoModal.
    std::vector<char> names(kNameBufferSize, '\0');
    dialog.m_ofn.lpstrFile = names.data();
    dialog.m_ofn.nMaxFile = kNameBufferSize;
    if (dialog.DoModal() != IDOK)
        return;
    for (POSITION at = dialog.GetStartPosition(); at != nullptr;) {
        // Lowercasing here makes the extension tests and the duplicate check in AddFile ignore
        // case.
        const std::string path = platform::text::GbkToLower(static_cast<const char*>(dialog.GetNextPathName(at)));
        if (!EndsWith(path, ".mpj")) {
            AddFile(path, FileName(path));
            continue;
        }
        // A project is opened to add every file it lists, each under the title stored in its
        // entry.
        const short project = PrjOpen(path.c_str(), 0, 0);
        if (project <= 0) {
            MessageBox(("无法打开 MapGIS 工程 " + path).c_str(), "文件列表", MB_OK | MB_ICONEXCLAMATION);
            continue;
        }
        const LONG count = PrjGetCount(project);
        for (LONG i = 0; i < count; ++i) {
            const char* entry = PrjGetFilePath(project, i);
            if (entry == nullptr)
                continue;
            PRJ_ENTRY record{};
            PrjGetEntryAt(project, i, &record);
            // Forces a terminator so the title is read only within its array.
            record.title[sizeof record.title - 1] = '\0';
            AddFile(platform::text::GbkToLower(entry), record.title);
        }
        // Each opened project is released before the next selected name is handled.
        PrjFree(project);
    }
}

void CFileListDialog::OnAutoMatch() {
    for (int category = kPoints; category <= kAreas; ++category) {
        CGridListCtrl& list = m_lists[category];
        const auto& paths = m_paths[category];
        // Both bounds are checked so a row without a stored path is never read.
        for (int row = 0; row < list.GetItemCount() && row < static_cast<int>(paths.size()); ++row) {
            const std::string title = FileTitle(paths[static_cast<std::size_t>(row)]);
            std::string chosen = kTerrain;
            const auto& patterns = m_patterns[category];
            // Patterns are tried in order and the first match wins; extra patterns beyond m_names
            // are ignored.
            for (std::size_t i = 0; i < patterns.size() && i < m_names[category].size(); ++i) {
                if (MatchesFilePattern(title, patterns[i])) {
                    chosen = m_names[category][i];
                    break;
                }
            }
            list.SetItemText(row, 2, chosen.c_str());
        }
    }
}

// A click on the header of column 0 flips the tick of every row in that list; clicks on other
// columns do nothing.
void CFileListDialog::OnColumnClick(UINT id, NMHDR* header, LRESULT* result) {
    *result = 0;
    const auto* click = reinterpret_cast<const NMLISTVIEW*>(header);
    if (click->iSubItem != 0)
        return;
    for (int i = 0; i < kCategoryCount; ++i) {
        if (kListIds[i] != static_cast<int>(id))
            continue;
        CGridListCtrl& list = m_lists[i];
        for (int row = 0; row < list.GetItemCount(); ++row)
            list.SetCheck(row, !list.GetCheck(row));
    }
}

void CFileListDialog::OnOK() {
    // Reads the matching switches back from their check boxes into m_match.
    UpdateData(TRUE);
    for (int i = 0; i < kCategoryCount; ++i) {
        m_chosenPaths[i].clear();
        m_chosenKinds[i].clear();
        m_chosenTitles[i].clear();
        CGridListCtrl& list = m_lists[i];
        // The three output vectors stay parallel: entry k of each comes from the same ticked row.
        for (int row = 0; row < list.GetItemCount() && row < static_cast<int>(m_paths[i].size()); ++row) {
            if (!list.GetCheck(row))
                continue;
            // Column 2 is read into a local array of 501 chars, at most 500 of them, zeroed so the
            // text is terminated.
            char kind[501] = {};
            list.GetItemText(row, 2, kind, 500);
            m_chosenPaths[i].push_back(m_paths[i][static_cast<std::size_t>(row)]);
            m_chosenKinds[i].push_back(kind);
            m_chosenTitles[i].push_back(static_cast<const char*>(list.GetItemText(row, 0)));
        }
    }
    EndDialog(IDOK);
}

}  // namespace gisexchange

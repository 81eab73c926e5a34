// Tree views: items with text, state and data, expansion, selection and check boxes.
#include <algorithm>
#include <cstring>
#include <map>

#include "control_procs.h"
#include "platform/text/gbk.h"
#include "wide_items.h"
#include "window_system.h"

namespace platform::ui::detail {
namespace {

// Horizontal step per depth level, in pixels, used by HitTest to find where a row's content
// starts.
constexpr int kIndent = 19;
// Width of the check box (state image) area that comes before the label when TVS_CHECKBOXES is
// set.
constexpr int kStateIconWidth = 16;

// One tree item. parent is the id of the owning node (0 for top-level items), children holds ids
// in display order, and state keeps the TVIS bits including the state image index.
struct Node {
    std::string text;
    UINT state = 0;
    LPARAM param = 0;
    std::uintptr_t parent = 0;
    std::vector<std::uintptr_t> children;
};

struct TreeData : ControlData {
    std::map<std::uintptr_t, Node> nodes;  // by handle value; 0 is the invisible root
    // Next handle to hand out; it only grows, so a deleted item's handle is never given to a new
    // item.
    std::uintptr_t next = 1;
    // Id of the selected item, 0 when nothing is selected.
    std::uintptr_t selected = 0;
    // The root node exists from construction and is never removed, so top-level inserts and
    // Visible always find it.
    TreeData() { nodes[0] = Node{}; }
};

// Item handles are the node ids reinterpreted; Handle(0) is a null handle.
std::uintptr_t Id(HTREEITEM item) { return reinterpret_cast<std::uintptr_t>(item); }
HTREEITEM Handle(std::uintptr_t id) { return reinterpret_cast<HTREEITEM>(id); }
bool IsRootArg(HTREEITEM item) { return item == nullptr || item == TVI_ROOT; }

// Gives the node of a real item, or null for the root arguments, for id 0 and for handles not in
// the map, so callers cannot edit the invisible root through it.
Node* NodeOf(TreeData& d, HTREEITEM item) {
    if (IsRootArg(item)) {
        return nullptr;
    }
    auto it = d.nodes.find(Id(item));
    return it == d.nodes.end() || it->first == 0 ? nullptr : &it->second;
}

void Erase(TreeData& d, std::uintptr_t id) {
    auto it = d.nodes.find(id);
    if (it == d.nodes.end()) {
        return;
    }
    // Iterates a copy because each recursive Erase removes the child from this very vector.
    for (auto child : std::vector<std::uintptr_t>(it->second.children)) {
        Erase(d, child);
    }
    // A real item is unlinked from its parent and dropped; the root only loses its children, so
    // deleting everything leaves an empty but usable tree. A removed selection resets to 0 without
    // TVN_SELCHANGEDA.
    if (id != 0) {
        auto& siblings = d.nodes[it->second.parent].children;
        std::erase(siblings, id);
        if (d.selected == id) {
            d.selected = 0;
        }
        d.nodes.erase(id);
    } else {
        it->second.children.clear();
        d.selected = 0;
    }
}

// The items a person sees, top to bottom, with their depth.
void Visible(const TreeData& d, std::uintptr_t id, int depth, std::vector<std::pair<std::uintptr_t, int>>& out) {
    // Depth-first: each child is listed and its subtree follows only when it has TVIS_EXPANDED, so
    // a collapsed branch adds one row. Top-level items get depth 0.
    const Node& node = d.nodes.at(id);
    for (auto child : node.children) {
        out.emplace_back(child, depth);
        if (d.nodes.at(child).state & TVIS_EXPANDED) {
            Visible(d, child, depth + 1, out);
        }
    }
}

// Moves TVIS_SELECTED from the old node to the new one (id 0 clears the selection) and tells the
// parent with TVN_SELCHANGEDA; selecting the current item does nothing and sends nothing.
void Select(HWND hwnd, std::uintptr_t id) {
    auto* d = Data<TreeData>(hwnd);
    if (!d || d->selected == id) {
        return;
    }
    NMTREEVIEWA record;
    record.itemOld.hItem = Handle(d->selected);
    record.itemNew.hItem = Handle(id);
    if (auto it = d->nodes.find(id); it != d->nodes.end()) {
        record.itemNew.lParam = it->second.param;
    }
    // The d->selected test keeps the invisible root's state untouched when there was no selection.
    if (auto old = d->nodes.find(d->selected); old != d->nodes.end() && d->selected) {
        old->second.state &= ~TVIS_SELECTED;
    }
    d->selected = id;
    if (auto it = d->nodes.find(id); it != d->nodes.end() && id) {
        it->second.state |= TVIS_SELECTED;
    }
    NotifyParent(hwnd, record.hdr, TVN_SELCHANGEDA);
}

void HitTest(HWND hwnd, TreeData& d, TVHITTESTINFO& info) {
    info.hItem = nullptr;
    info.flags = 0;
    std::vector<std::pair<std::uintptr_t, int>> rows;
    Visible(d, 0, 0, rows);
    // Rows are the visible items in order, kRowHeight pixels each; a point above the top or below
    // the last row hits nothing.
    int row = info.pt.y / kRowHeight;
    if (info.pt.y < 0 || row >= static_cast<int>(rows.size())) {
        return;
    }
    auto [id, depth] = rows[static_cast<std::size_t>(row)];
    bool lines = (GetWindowLongA(hwnd, GWL_STYLE) & TVS_LINESATROOT) != 0;
    // Content starts at depth * kIndent, plus one indent with TVS_LINESATROOT. Depth 1 with lines
    // at root and check boxes gives left 38: x 38 to 53 is the state icon, x 54 on the label, and
    // x below 38 leaves hItem null and flags 0.
    int left = (depth + (lines ? 1 : 0)) * kIndent;
    bool checks = (GetWindowLongA(hwnd, GWL_STYLE) & TVS_CHECKBOXES) != 0;
    if (checks && info.pt.x >= left && info.pt.x < left + kStateIconWidth) {
        info.flags = TVHT_ONITEMSTATEICON;
        info.hItem = Handle(id);
    } else if (info.pt.x >= left + (checks ? kStateIconWidth : 0)) {
        info.flags = TVHT_ONITEMLABEL;
        info.hItem = Handle(id);
    }
}

}  // namespace

LRESULT TreeViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Wide messages are turned into their narrow versions through CallWithNarrowText, which
    // re-enters this procedure; only the get message passes true as the last argument.
    switch (msg) {  // wide twins
        case TVM_INSERTITEMW:
            return CallWithNarrowText(hwnd, &TreeViewProc, TVM_INSERTITEMA, wParam, lParam,
                                      lParam ? &reinterpret_cast<TVINSERTSTRUCTA*>(lParam)->item : nullptr, false);
        case TVM_SETITEMW:
            return CallWithNarrowText(hwnd, &TreeViewProc, TVM_SETITEMA, wParam, lParam,
                                      reinterpret_cast<TVITEMA*>(lParam), false);
        case TVM_GETITEMW:
            return CallWithNarrowText(hwnd, &TreeViewProc, TVM_GETITEMA, wParam, lParam,
                                      reinterpret_cast<TVITEMA*>(lParam), true);
        default:
            break;
    }
    auto self = Find(hwnd);
    if (!self) {
        return 0;
    }
    auto* d = Ensure<TreeData>(*self);
    // Read on every message, so a style change takes effect at the next insert.
    bool checks = (GetWindowLongA(hwnd, GWL_STYLE) & TVS_CHECKBOXES) != 0;
    switch (msg) {
        case WM_GETDLGCODE:
            // Tells the dialog manager to leave arrow keys and characters to the tree.
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case TVM_INSERTITEMA: {
            auto* insert = reinterpret_cast<const TVINSERTSTRUCTA*>(lParam);
            if (!insert) {
                return 0;
            }
            // Null and TVI_ROOT both mean top level; an unknown parent handle makes the insert
            // fail with 0.
            std::uintptr_t parent = IsRootArg(insert->hParent) ? 0 : Id(insert->hParent);
            if (!d->nodes.count(parent)) {
                return 0;
            }
            Node node;
            node.parent = parent;
            if ((insert->item.mask & TVIF_TEXT) && insert->item.pszText)
                node.text = insert->item.pszText;
            if (insert->item.mask & TVIF_PARAM)
                node.param = insert->item.lParam;
            if (insert->item.mask & TVIF_STATE) {
                // Only the bits named in stateMask are taken from the caller.
                node.state = insert->item.state & insert->item.stateMask;
            }
            // With check boxes, an item inserted without a state image gets image 1, the unchecked
            // box, so clicks then toggle between 1 and 2.
            if (checks && !(node.state & TVIS_STATEIMAGEMASK)) {
                node.state |= INDEXTOSTATEIMAGEMASK(1);
            }
            std::uintptr_t id = d->next++;
            auto& siblings = d->nodes[parent].children;
            // TVI_FIRST puts the item in front; after a known sibling it goes right behind it; any
            // other value, including TVI_LAST or a handle that is not a sibling, appends it.
            if (insert->hInsertAfter == TVI_FIRST) {
                siblings.insert(siblings.begin(), id);
            } else {
                auto it = std::find(siblings.begin(), siblings.end(), Id(insert->hInsertAfter));
                siblings.insert(it == siblings.end() ? siblings.end() : it + 1, id);
            }
            d->nodes[id] = std::move(node);
            return static_cast<LRESULT>(id);
        }
        case TVM_DELETEITEM: {
            HTREEITEM item = reinterpret_cast<HTREEITEM>(lParam);
            // Null or TVI_ROOT deletes every item; an unknown handle returns FALSE and changes
            // nothing.
            if (IsRootArg(item)) {
                Erase(*d, 0);
                return TRUE;
            }
            if (!NodeOf(*d, item)) {
                return FALSE;
            }
            Erase(*d, Id(item));
            return TRUE;
        }
        case TVM_GETCOUNT:
            // The invisible root is not counted.
            return static_cast<LRESULT>(d->nodes.size() - 1);
        case TVM_EXPAND: {
            Node* node = NodeOf(*d, reinterpret_cast<HTREEITEM>(lParam));
            if (!node) {
                return FALSE;
            }
            // Only the low two bits of wParam choose the action and other flag bits are ignored; a
            // code matching none of the three leaves the item alone but still returns TRUE.
            UINT code = static_cast<UINT>(wParam) & 3;
            if (code == TVE_EXPAND)
                node->state |= TVIS_EXPANDED;
            if (code == TVE_COLLAPSE)
                node->state &= ~TVIS_EXPANDED;
            if (code == TVE_TOGGLE)
                node->state ^= TVIS_EXPANDED;
            return TRUE;
        }
        case TVM_GETNEXTITEM: {
            HTREEITEM item = reinterpret_cast<HTREEITEM>(lParam);
            switch (static_cast<UINT>(wParam)) {
                case TVGN_ROOT: {
                    auto& roots = d->nodes[0].children;
                    // First top-level item, or 0 for an empty tree.
                    return roots.empty() ? 0 : static_cast<LRESULT>(roots.front());
                }
                case TVGN_CARET:
                    return static_cast<LRESULT>(d->selected);
                case TVGN_CHILD: {
                    // A root argument gives the first top-level item; an unknown item gives 0
                    // through the check below.
                    auto& children = IsRootArg(item)
                                         ? d->nodes[0].children
                                         : (NodeOf(*d, item) ? NodeOf(*d, item)->children : d->nodes[0].children);
                    if (!IsRootArg(item) && !NodeOf(*d, item)) {
                        return 0;
                    }
                    return children.empty() ? 0 : static_cast<LRESULT>(children.front());
                }
                case TVGN_PARENT: {
                    Node* node = NodeOf(*d, item);
                    // Top-level items report parent 0, the same as an unknown item.
                    return node ? static_cast<LRESULT>(node->parent) : 0;
                }
                case TVGN_NEXT:
                case TVGN_PREVIOUS: {
                    Node* node = NodeOf(*d, item);
                    if (!node) {
                        return 0;
                    }
                    auto& siblings = d->nodes[node->parent].children;
                    auto it = std::find(siblings.begin(), siblings.end(), Id(item));
                    if (wParam == TVGN_NEXT) {
                        // 0 at either end of the sibling list.
                        return (it == siblings.end() || it + 1 == siblings.end()) ? 0 : static_cast<LRESULT>(*(it + 1));
                    }
                    return it == siblings.begin() ? 0 : static_cast<LRESULT>(*(it - 1));
                }
                default:
                    return 0;
            }
        }
        case TVM_SELECTITEM: {
            HTREEITEM item = reinterpret_cast<HTREEITEM>(lParam);
            // A null handle clears the selection; an unknown non-null handle fails without
            // touching it.
            if (item && !NodeOf(*d, item)) {
                return FALSE;
            }
            Select(hwnd, item ? Id(item) : 0);
            return TRUE;
        }
        case TVM_GETITEMA:
        case TVM_SETITEMA: {
            auto* item = reinterpret_cast<TVITEMA*>(lParam);
            Node* node = item ? NodeOf(*d, item->hItem) : nullptr;
            if (!node) {
                return FALSE;
            }
            // Set changes only the fields flagged in mask; state is merged so bits outside
            // stateMask keep their values.
            if (msg == TVM_SETITEMA) {
                if ((item->mask & TVIF_TEXT) && item->pszText)
                    node->text = item->pszText;
                if (item->mask & TVIF_PARAM)
                    node->param = item->lParam;
                if (item->mask & TVIF_STATE)
                    node->state = (node->state & ~item->stateMask) | (item->state & item->stateMask);
                return TRUE;
            }
            // Text is cut to cchTextMax - 1 bytes at a GBK character boundary and terminated; a
            // buffer size of 0 or less copies nothing.
            if ((item->mask & TVIF_TEXT) && item->pszText && item->cchTextMax > 0) {
                std::string cut =
                    platform::text::TruncateGbk(node->text, static_cast<std::size_t>(item->cchTextMax - 1));
                std::memcpy(item->pszText, cut.data(), cut.size());
                item->pszText[cut.size()] = '\0';
            }
            if (item->mask & TVIF_PARAM)
                item->lParam = node->param;
            if (item->mask & TVIF_STATE)
                item->state = node->state & item->stateMask;
            // cChildren is filled whatever the mask says: 1 when the item has any child, else 0.
            item->cChildren = node->children.empty() ? 0 : 1;
            return TRUE;
        }
        case TVM_GETITEMSTATE: {
            // The item comes in wParam and the mask of wanted bits in lParam; an unknown item
            // yields 0.
            Node* node = NodeOf(*d, reinterpret_cast<HTREEITEM>(wParam));
            return node ? static_cast<LRESULT>(node->state & static_cast<UINT>(lParam)) : 0;
        }
        case TVM_HITTEST: {
            auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
            if (!info) {
                return 0;
            }
            HitTest(hwnd, *d, *info);
            // Returns the item hit, or 0; info->flags is filled as well.
            return reinterpret_cast<LRESULT>(info->hItem);
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            SetFocus(hwnd);
            TVHITTESTINFO info;
            info.pt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            HitTest(hwnd, *d, info);
            // The parent sees the click first, with the check state as it was.
            NMHDR header;
            NotifyParent(hwnd, header, msg == WM_LBUTTONDOWN ? NM_CLICK : NM_DBLCLK);
            // The parent's handler may have destroyed the control, so the data is looked up again
            // instead of reusing d, and the clicked item is checked again too.
            auto* again = Data<TreeData>(hwnd);
            if (!again || !info.hItem) {
                return 0;
            }
            Node* node = NodeOf(*again, info.hItem);
            if (!node) {
                return 0;
            }
            // A single click on the state icon flips image 2 to 1 and any other image to 2; a
            // single click on the label selects; a double click on either toggles expansion
            // without any TVN notification.
            if (msg == WM_LBUTTONDOWN && info.flags == TVHT_ONITEMSTATEICON) {
                UINT state = node->state & TVIS_STATEIMAGEMASK;
                node->state = (node->state & ~TVIS_STATEIMAGEMASK) |
                              (state == INDEXTOSTATEIMAGEMASK(2) ? INDEXTOSTATEIMAGEMASK(1) : INDEXTOSTATEIMAGEMASK(2));
            } else if (msg == WM_LBUTTONDOWN) {
                Select(hwnd, Id(info.hItem));
            } else {
                node->state ^= TVIS_EXPANDED;
            }
            return 0;
        }
        default:
            return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace platform::ui::detail

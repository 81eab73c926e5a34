/*
 * Serves a Lisp-callable function whose arguments are a short code, a title and, for codes 0 to 5,
 * a text followed by that code's geometry. Code -1 clears the titled item and -2 removes it. Every
 * argument is read and checked before the item list changes, so a malformed call returns RTERROR
 * and leaves the list as it was. For a valid add, the text is appended to the item, found or
 * created by title, and a link of the kind the code selects is attached. Code 0 adds text only.
 */
#include "browser/kelvo_receive.h"

#include <cstdint>

#include "browser/item_list.h"
#include "drawingutil/host_objects.h"
#include "drawingutil/message_pump.h"
#include "platform/cad/ads_entity.h"
#include "platform/cad/lisp_functions.h"
#include "platform/cad/selection.h"
#include "platform/text/gbk.h"

namespace {

bool IsPoint(const resbuf* rb) { return rb != nullptr && (rb->restype == RTPOINT || rb->restype == RT3DPOINT); }

// Keeps only x and y; a 3D point's z is dropped.
InfoPoint ToPoint(const resbuf* rb) { return {rb->resval.rpoint[0], rb->resval.rpoint[1]}; }

// Copies a string element, cut to the receiver's limit; false when the element is missing or is
// not a string.
bool ReadString(const resbuf* rb, std::size_t limit, std::string& out) {
    if (rb == nullptr || rb->restype != RTSTR || rb->resval.rstring == nullptr)
        return false;
    out = platform::text::TruncateGbk(rb->resval.rstring, limit);
    return true;
}

// The geometry after the text, checked in full before the item list is touched.
bool GeometryFits(int code, const resbuf* rb) {
    switch (code) {
        case 1:
            // Code 1 expects a single selection set.
            return rb != nullptr && rb->restype == RTPICKS;
        case 2:
            // A line needs at least two points; anything after the second is ignored.
            return IsPoint(rb) && IsPoint(rb->rbnext);
        case 3:
            return IsPoint(rb);
        // For codes 4 and 5 an empty tail passes, so a polyline or region may arrive with no
        // points.
        case 4:
            for (; rb != nullptr; rb = rb->rbnext)
                if (!IsPoint(rb))
                    return false;
            return true;
        case 5:
            for (; rb != nullptr; rb = rb->rbnext)
                if (!IsPoint(rb) && rb->restype != RTSHORT)
                    return false;
            return true;
        default:
            return true;
    }
}

void AddLink(CInfoItem& item, int code, const resbuf* rb, const std::vector<std::string>& handles) {
    switch (code) {
        case 1:
            item.AddObjectLinks(handles);
            break;
        case 2:
            item.AddLineLink(ToPoint(rb), ToPoint(rb->rbnext));
            break;
        case 3:
            item.AddPointLink(ToPoint(rb));
            break;
        case 4: {
            InfoPointList points;
            for (; rb != nullptr; rb = rb->rbnext)
                points.push_back(ToPoint(rb));
            item.AddPolylineLink(points);
            break;
        }
        case 5: {
            // A short closes the ring so far; points after the last short belong to no ring.
            std::vector<InfoPointList> rings;
            InfoPointList ring;
            for (; rb != nullptr; rb = rb->rbnext) {
                if (rb->restype == RTSHORT) {
                    rings.push_back(ring);
                    ring.clear();
                } else {
                    ring.push_back(ToPoint(rb));
                }
            }
            item.AddRegionLink(rings);
            break;
        }
        default:
            break;
    }
}

}  // namespace

// Scans the entity's data list for group code 5, the handle, and returns an empty string when the
// entity has none.
std::string EntityHandle(const ads_name entity) {
    const drawingutil::Chain list(acdbEntGet(entity));
    for (const resbuf* rb = list.get(); rb != nullptr; rb = rb->rbnext)
        if (rb->restype == 5 && rb->resval.rstring != nullptr)
            return rb->resval.rstring;
    return std::string();
}

// Appends to handles without clearing it first; members that cannot be read, or that have no
// handle, are skipped.
void SelectionToHandles(const ads_name selection, std::vector<std::string>& handles) {
    Adesk::Int32 length = 0;
    if (acedSSLength(selection, &length) != RTNORM)
        return;
    for (Adesk::Int32 i = 0; i < length; ++i) {
        ads_name entity;
        if (acedSSName(selection, i, entity) != RTNORM)
            continue;
        std::string handle = EntityHandle(entity);
        if (!handle.empty())
            handles.push_back(handle);
    }
}

int ReceiveItemList(const resbuf* args) {
    if (args == nullptr || args->restype != RTSHORT)
        return RTERROR;
    const int code = args->resval.rint;
    // A code outside -2..5 is accepted and ignored, not treated as an error.
    if (code < -2 || code > 5)
        return RTNORM;
    const resbuf* rb = args->rbnext;
    std::string title;
    if (!ReadString(rb, kMaxTitleBytes, title))
        return RTERROR;
    // Safe to advance: ReadString succeeded, so rb is not null.
    rb = rb->rbnext;
    if (code == -1) {
        ClearItem(title);
        return RTNORM;
    }
    if (code == -2) {
        RemoveItem(title);
        return RTNORM;
    }
    std::string text;
    if (!ReadString(rb, kMaxTextBytes, text))
        return RTERROR;
    rb = rb->rbnext;
    if (!GeometryFits(code, rb))
        return RTERROR;

    // Handles are collected before the entry is opened, as the set may be long.
    std::vector<std::string> handles;
    if (code == 1)
        SelectionToHandles(rb->resval.rlname, handles);
    std::size_t i = FindOrAddItemTab(title, text);
    // i is always valid: FindOrAddItemTab returns either an existing index or the index of the
    // item it just appended.
    AddLink(BrowserItems()[i], code, rb, handles);
    return RTNORM;
}

int kelvo_receive() {
    // Messages are pumped only after a call that succeeded.
    int rc = ReceiveItemList(acedGetArgs());
    if (rc == RTNORM)
        PumpMessages();
    return rc;
}

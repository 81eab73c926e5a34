/*
 * Helpers over entities' extended data and a few plain properties, plus small plane-geometry
 * helpers. The xdata writer builds the item from a result buffer first, then appends it to the
 * application's chain or splices it in place of the item at a position. The reader picks an item
 * by position and formats it as text, converting across kinds only when forced. Other helpers read
 * or write the first group-10 point or the group-8 layer, list a group's members, erase entities
 * on matching layers, and compute centroids, offsets, bulges and path lengths along vertex lists.
 */
#include "cadastral/attribute_data.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <system_error>

#include "cadastral/feature_picking.h"
#include "cadastral/string_helpers.h"
#include "drawingutil/distances.h"
#include "drawingutil/entity_types.h"
#include "drawingutil/entity_xdata.h"
#include "drawingutil/groups.h"
#include "drawingutil/host_objects.h"
#include "drawingutil/layers.h"
#include "geometry_host/curve_vertex_readers.h"
#include "platform/cad/ads_entity.h"
#include "platform/cad/db_block_table_record.h"
#include "platform/cad/db_database.h"
#include "platform/cad/db_group.h"
#include "platform/cad/db_text.h"
#include "platform/cad/prompts.h"
#include "platform/text/format.h"

namespace cadastral {
namespace {

using drawingutil::Chain;
using drawingutil::Opened;
using platform::text::Format;

// Two vertices count as the same point in PolylinePathLength when closer than this.
constexpr double kSamePoint = 1e-6;

// The extended-data item for a value; null for a type that has none.
resbuf* ItemFor(const resbuf& value) {
    // Maps the buffer's type to its xdata group: short to 1070, long to 1071, real to 1040, string
    // to 1000. A null string becomes empty text, and any other type gives null, which the writer
    // reports as unknown.
    switch (value.restype) {
        case RTSHORT:
            return acutBuildList(1070, value.resval.rint, 0);
        case RTLONG:
            return acutBuildList(1071, value.resval.rlong, 0);
        case RTREAL:
            return acutBuildList(1040, value.resval.rreal, 0);
        case RTSTR:
            return acutBuildList(1000, drawingutil::TextOrEmpty(value.resval.rstring), 0);
        default:
            return nullptr;
    }
}

// Any kind other than short, long or real, including the rest of 0 to 4, is read as a 1000 text
// item.
int GroupOfKind(int kind) {
    switch (kind) {
        case kXDataShort:
            return 1070;
        case kXDataLong:
            return 1071;
        case kXDataReal:
            return 1040;
        default:
            return 1000;
    }
}

// The xdata groups that carry a string: 1000 text, 1002 control string, 1003 layer name and 1005
// handle.
bool IsTextGroup(int group) { return group == 1000 || group == 1002 || group == 1003 || group == 1005; }

// Angle of the direction from a to b, in 0 to 2 pi as the host gives it.
double Angle(const AcGePoint2d& a, const AcGePoint2d& b) {
    // atan2 gives -pi to pi, so negatives are lifted by a full turn: the direction (0,-1) gives
    // -pi/2, returned as 3pi/2.
    double angle = std::atan2(b.y - a.y, b.x - a.x);
    return angle < 0 ? angle + 2 * M_PI : angle;
}

// fmod keeps the sign of its first operand, so a negative remainder is lifted: -0.5 gives 2pi-0.5,
// and 7 gives about 0.717.
double InFullTurn(double angle) {
    angle = std::fmod(angle, 2 * M_PI);
    return angle < 0 ? angle + 2 * M_PI : angle;
}

}  // namespace

// The lenient form: a position out of range is clamped, and an item of another kind is replaced.
bool AddEntityXData(AcDbObjectId id, const char* application, const resbuf& value, bool append, int position) {
    return StoreEntityXDataItem(id, application, value, append, position, false);
}

// The item is built before the object is opened, so an unknown type is reported without touching
// the entity.
bool StoreEntityXDataItem(AcDbObjectId id, const char* application, const resbuf& value, bool append, int position,
                          bool exact) {
    Chain item(ItemFor(value));
    if (!item) {
        acutPrintf("\n不识别的数据类型!");
        return false;
    }
    Opened<AcDbObject> object(id, AcDb::kForWrite);
    if (!object || application == nullptr || *application == '\0') {
        acutPrintf("\n无增加扩展数据的实体!");
        return false;
    }
    // The chain starts with the 1001 application-name item, and the data items follow it.
    Chain data(object->xData(application));
    // With no data yet, the application name is registered and the chain becomes the 1001 head
    // followed by the new item, whatever append and position say.
    if (!data) {
        acdbRegApp(application);
        data.reset(acutBuildList(1001, application, 0));
        if (!data)
            return false;
        data->rbnext = item.release();
        return object->setXData(data.get()) == Acad::eOk;
    }
    // The item before the one replaced (or the last, for an append).
    resbuf* before = data.get();
    // Counts only the items after the 1001 head.
    int items = 0;
    for (resbuf* rb = data->rbnext; rb != nullptr; rb = rb->rbnext)
        ++items;
    // A chain holding just its head has nowhere to replace, so the item is appended.
    if (append || items == 0) {
        while (before->rbnext != nullptr)
            before = before->rbnext;
        before->rbnext = item.release();
    } else {
        // When exact, a position outside the items fails. Otherwise it is clamped: position 7 with
        // 3 items replaces index 2, and -1 replaces index 0.
        if (exact && (position < 0 || position >= items))
            return false;
        int at = std::clamp(position, 0, items - 1);
        // Walks `at` steps from the head, so `before` ends just ahead of the replaced item; with
        // at 0 it stays on the 1001 head.
        for (int i = 0; i < at; ++i)
            before = before->rbnext;
        resbuf* old = before->rbnext;
        // When exact, the kinds must agree, so replacing a 1070 item with a real fails.
        if (exact && old->restype != item->restype)
            return false;
        // The new item takes over old's successor, and old is cut loose with a null rbnext before
        // it is released, so acutRelRb frees only that one item and not the rest of the chain.
        resbuf* fresh = item.release();
        fresh->rbnext = old->rbnext;
        before->rbnext = fresh;
        old->rbnext = nullptr;
        acutRelRb(old);
    }
    // The whole chain, head included, is written back to the object.
    return object->setXData(data.get()) == Acad::eOk;
}

bool ReadEntityXDataChecked(AcDbObjectId id, const char* application, std::string& text, int kind, int position,
                            bool force, bool verbose) {
    // Kind must be 0 to 4. Position -1 means the last item.
    if (application == nullptr || *application == '\0' || kind < 0 || kind > 4)
        return false;
    text.clear();
    Chain data;
    {
        // The object is open only inside this block, just long enough to take its xdata chain.
        Opened<AcDbObject> object(id, AcDb::kForRead);
        if (!object)
            return false;
        data.reset(object->xData(application));
    }
    if (!data)
        return false;
    const resbuf* item = nullptr;
    int index = 0;
    // With -1 the loop runs to the end, so item ends on the last one. Otherwise it stops at the
    // position, and a position past the end, or another negative, leaves item null.
    for (const resbuf* rb = data->rbnext; rb != nullptr; rb = rb->rbnext, ++index) {
        if (position == -1 || index == position)
            item = rb;
        if (index == position)
            break;
    }
    if (item == nullptr)
        return false;
    const int group = item->restype;
    const int wanted = GroupOfKind(kind);
    // On a matching kind, integers print plainly and reals with 3 decimals: 12.34567 gives
    // "12.346".
    if (group == wanted) {
        switch (group) {
            case 1070:
                text = Format("%d", item->resval.rint);
                break;
            case 1071:
                text = Format("%ld", static_cast<long>(item->resval.rlong));
                break;
            case 1040:
                text = Format("%.3f", item->resval.rreal);
                break;
            default:
                text = drawingutil::TextOrEmpty(item->resval.rstring);
        }
        return true;
    }
    if (!force)
        return false;
    // Forced reads accept the real groups 1040 to 1042, printed with %f's six decimals, and the
    // string groups; anything else still fails.
    if (group == 1070)
        text = Format("%d", item->resval.rint);
    else if (group == 1071)
        text = Format("%ld", static_cast<long>(item->resval.rlong));
    else if (group == 1040 || group == 1041 || group == 1042)
        text = Format("%f", item->resval.rreal);
    else if (IsTextGroup(group))
        text = drawingutil::TextOrEmpty(item->resval.rstring);
    else
        return false;
    // The message shows the stored group next to the requested kind number, not that kind's group.
    if (verbose)
        acutPrintf("\n强制输出类形不对的信息，原类型%d,要输出类型%d", group, kind);
    return true;
}

// Resolves the name to an id and defers to the object overload.
bool GetXDataReal(const ads_name entity, const char* application, double& value) {
    AcDbObjectId id;
    if (application == nullptr || *application == '\0' || !drawingutil::IdOfName(entity, id))
        return false;
    drawingutil::Opened<AcDbObject> object(id, AcDb::kForRead);
    return object && GetXDataReal(*object.get(), application, value);
}

// Only the first 1040 item counts, and later reals are ignored. The value comes back through
// RealAtSixDecimals.
bool GetXDataReal(const AcDbObject& object, const char* application, double& value) {
    if (application == nullptr || *application == '\0')
        return false;
    Chain chain(object.xData(application));
    if (!chain)
        return false;
    for (const resbuf* item = chain->rbnext; item != nullptr; item = item->rbnext)
        if (item->restype == 1040) {
            value = RealAtSixDecimals(item->resval.rreal);
            return true;
        }
    return false;
}

// Prints the value in fixed form with 6 decimals and reads the text back, so 1.23456789 becomes
// 1.234568. The 512-character buffer holds the fixed form of any finite double. If printing fails,
// the value comes back unchanged.
double RealAtSixDecimals(double value) {
    // Both conversions are exact to the last digit, as printf and strtod are.
    char text[512];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    double read = value;
    if (written.ec == std::errc())
        std::from_chars(text, written.ptr, read);
    return read;
}

void SetXDataReal(const ads_name entity, const char* application, double value) {
    // Passes the value to SetXData as real-kind text with %f's six decimals.
    SetXData(entity, application, kXDataReal, Format("%f", value).c_str());
}

// True whenever the entity's list can be read. The point is set only from the first group 10 and
// stays untouched when there is none.
bool ReadEntityBasePoint(const ads_name entity, AcGePoint3d& point) {
    Chain list(acdbEntGet(entity));
    if (!list)
        return false;
    for (const resbuf* rb = list.get(); rb != nullptr; rb = rb->rbnext) {
        if (rb->restype == 10) {
            point.set(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]);
            break;
        }
    }
    return true;
}

// Rewrites the first group 10 and commits it with acdbEntMod. False when the list has no group 10.
bool WriteEntityBasePoint(const ads_name entity, const AcGePoint3d& point) {
    Chain list(acdbEntGet(entity));
    if (!list)
        return false;
    for (resbuf* rb = list.get(); rb != nullptr; rb = rb->rbnext) {
        if (rb->restype == 10) {
            rb->resval.rpoint[0] = point.x;
            rb->resval.rpoint[1] = point.y;
            rb->resval.rpoint[2] = point.z;
            return acdbEntMod(list.get()) == RTNORM;
        }
    }
    return false;
}

// The first group 8 of the entity's list is its layer.
bool GetEntityLayerName(AcDbObjectId id, std::string& layer) {
    ads_name entity;
    if (!drawingutil::NameOf(id, entity))
        return false;
    Chain list(acdbEntGet(entity));
    for (const resbuf* rb = list.get(); rb != nullptr; rb = rb->rbnext) {
        if (rb->restype == 8) {
            layer = drawingutil::TextOrEmpty(rb->resval.rstring);
            return true;
        }
    }
    return false;
}

Acad::ErrorStatus OpenGroup(AcDbGroup*& group, AcDbObjectId id, AcDb::OpenMode mode) {
    return acdbOpenObject(group, id, mode);
}

// The group found for the entity by FindEntityGroup supplies every member id, the entity itself
// included.
bool ReadGroupMembers(AcDbObjectId entity, AcDbObjectIdArray& members) {
    ads_name name;
    AcDbObjectId groupId;
    if (!drawingutil::NameOf(entity, name) || !FindEntityGroup(name, groupId))
        return false;
    AcDbGroup* group = nullptr;
    if (acdbOpenObject(group, groupId, AcDb::kForRead) != Acad::eOk)
        return false;
    group->allEntityIds(members);
    group->close();
    return true;
}

// Erases every entity of model and paper space whose layer matches the pattern under
// MatchCodePattern. An empty pattern or no working database gives false. A space that cannot be
// opened or iterated is skipped.
bool EraseLayerEntities(std::string_view pattern) {
    if (pattern.empty())
        return false;
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    if (db == nullptr)
        return false;
    AcDbObjectId spaces[2];
    {
        AcDbBlockTable* table = nullptr;
        if (db->getBlockTable(table, AcDb::kForRead) != Acad::eOk)
            return false;
        table->getAt(ACDB_MODEL_SPACE, spaces[0]);
        table->getAt(ACDB_PAPER_SPACE, spaces[1]);
        table->close();
    }
    for (AcDbObjectId space : spaces) {
        // The ids first: erasing while the record's iterator walks it would move under it.
        AcDbObjectIdArray ids;
        {
            Opened<AcDbBlockTableRecord> record(space, AcDb::kForRead);
            if (!record)
                continue;
            AcDbBlockTableRecordIterator* it = nullptr;
            if (record->newIterator(it) != Acad::eOk)
                continue;
            for (; !it->done(); it->step()) {
                AcDbObjectId id;
                if (it->getEntityId(id) == Acad::eOk)
                    ids.append(id);
            }
            delete it;
        }
        for (int i = 0; i < ids.length(); ++i) {
            // Each entity is opened for write on its own, and one that fails to open is passed
            // over.
            Opened<AcDbEntity> entity(ids[i], AcDb::kForWrite);
            if (entity && MatchCodePattern(pattern, LayerNameOf(entity.get())))
                entity->erase();
        }
    }
    return true;
}

bool GetTextPoint(const ads_name entity, AcGePoint3d& point, bool alignment) {
    Opened<AcDbEntity> object(entity, AcDb::kForRead);
    const AcDbText* text = AsEntityText(object.get());
    if (text == nullptr)
        return false;
    // The alignment point or the insertion position, as asked. Entities that are not text give
    // false.
    point = alignment ? text->alignmentPoint() : text->position();
    return true;
}

// The plain mean of the vertices, not the centroid of the enclosed area: (0,0), (2,0) and (2,2)
// give (4/3, 2/3).
bool PointsCentroid(const AcGePoint2dArray& points, AcGePoint2d& centroid) {
    if (points.isEmpty())
        return false;
    double x = 0;
    double y = 0;
    for (int k = 0; k < points.length(); ++k) {
        const AcGePoint2d& p = points[k];
        x += p.x;
        y += p.y;
    }
    centroid.set(x / points.length(), y / points.length());
    return true;
}

// Flag 1 gives the distance from first to second. Any other flag gives the distance from first to
// the line through second and third: with second (0,0), third (10,0) and first (3,4), d is 5 and
// the sine is -0.8, so the result is 4.
double Distance2dOrOffset(const AcGePoint2d& first, const AcGePoint2d& second, const AcGePoint2d& third, int flag) {
    double d = Distance2d(first, second);
    if (flag == 1)
        return d;
    return std::fabs(d * std::sin(InFullTurn(Angle(second, third) - Angle(second, first))));
}

// Returns the bulge, which is the sagitta over the half chord h, negated for clockwise arcs. When
// radius is at most h, the arc is taken as a half circle with bulge ±1.
double ArcRatio(const AcGePoint2d& centre, const AcGePoint2d& start, const AcGePoint2d& end, double radius,
                int clockwise) {
    double h = Distance2d(start, end) / 2;
    // No chord, no arc: the bulge of a segment that has no length.
    if (!(h > 0))
        return 0;
    if (radius <= h)
        return clockwise == 1 ? -1 : 1;
    // The counter-clockwise sweep from start to end decides the major arc. For radius 5 and chord
    // 8, h is 4 and d is 3, so the minor arc has bulge (5-3)/4 = 0.5 and the major one (5+3)/4 =
    // 2.
    double a = InFullTurn(Angle(centre, end) - Angle(centre, start));
    double d = std::sqrt(radius * radius - h * h);
    bool major = (a > M_PI && clockwise == 0) || (a < M_PI && clockwise == 1);
    double sagitta = major ? radius + d : radius - d;
    double bulge = sagitta / h;
    return clockwise == 1 ? -bulge : bulge;
}

void RoundToDecimals(double& value, int decimals) {
    // Builds "%.Nf" with negative decimals treated as 0, then prints and parses: with 2 decimals,
    // 3.14159 becomes "3.14" and then 3.14.
    std::string format = Format("%%.%df", std::max(decimals, 0));
    value = std::strtod(Format(format, value).c_str(), nullptr);
}

double PolylinePathLength(const AcGePoint2d& start, const AcGePoint2d& end, const AcGePoint2dArray& points) {
    const int n = points.length();
    if (n == 0)
        return 0;
    // The start is matched among all vertices but the last. When no vertex matches, the path
    // starts at vertex 0 and only the last vertex may end it.
    int from = -1;
    for (int i = 0; i + 1 < n && from < 0; ++i)
        if (Distance2d(points[i], start) < kSamePoint)
            from = i;
    int first = from;
    if (from < 0) {
        from = 0;
        first = n - 1;
    }
    int to = 0;
    // The end is searched from the start vertex on. When it is not found, `to` stays 0 and the
    // result is 0.
    for (int j = first; j < n; ++j)
        if (Distance2d(points[j], end) < kSamePoint) {
            to = j;
            break;
        }
    if (to <= from)
        return 0;
    double length = 0;
    for (int i = from; i < to; ++i)
        length += Distance2d(points[i], points[i + 1]);
    // For (0,0), (3,0), (3,4), from (0,0) to (3,4), the result is 3+4 = 7. Lengths of 0.01 or less
    // give 0.
    return length > 0.01 ? length : 0;
}

// True when any readable entity's vertices equal the points under ArePointListsEqual; entities
// whose points cannot be read are skipped.
bool HasEntityWithPoints(const AcDbObjectIdArray& ids, const AcGePoint2dArray& points) {
    for (int k = 0; k < ids.length(); ++k) {
        AcDbObjectId id = ids[k];
        geometry::PointList read;
        if (!geometry::ReadEntityPoints(id, read))
            continue;
        AcGePoint2dArray vertices;
        for (const geometry::Point2d& p : read)
            vertices.append(AcGePoint2d(p.x, p.y));
        if (ArePointListsEqual(vertices, points))
            return true;
    }
    return false;
}

EntityRef::EntityRef(const ads_name entity) { ads_name_set(entity, name_); }

// The id is resolved on the first call only. A failed lookup is kept as the null id and is not
// retried.
AcDbObjectId EntityRef::id() {
    if (!looked_) {
        looked_ = true;
        if (!drawingutil::IdOfName(name_, id_))
            id_ = AcDbObjectId();
    }
    return id_;
}

}  // namespace cadastral

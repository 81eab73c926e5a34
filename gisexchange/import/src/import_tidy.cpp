/*
 * Tidies a drawing once import is done. ElevationLabelsCommand finds block references on GCD coded
 * 202101, takes the first text of each one's group, erases that text and attaches its string to
 * the block as a "height" attribute. TransferBoundaryPointData finds parcel polylines. For each
 * vertex it moves the extended data of a boundary line (code 303000) from the parcel's group whose
 * first point lies there onto the vertex, then erases that line. Boundary lines are read once per
 * group, and a line is handed out at most once even when several groups hold it.
 */
#include "gisexchange/import_tidy.h"

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "boundary_line_starts.h"
#include "drawingutil/feature_codes.h"
#include "drawingutil/groups.h"
#include "drawingutil/host_objects.h"
#include "drawingutil/polyline_vertices.h"
#include "drawingutil/progress_scope.h"
#include "drawingutil/selection_set.h"
#include "gisexchange/parcel_check.h"
#include "platform/cad/db_2d_polyline.h"
#include "platform/cad/db_block_reference.h"
#include "platform/cad/db_group.h"
#include "platform/cad/db_text.h"
#include "platform/cad/db_vertex.h"
#include "platform/cad/selection.h"

namespace gisexchange {
namespace {

using drawingutil::Chain;
using drawingutil::Opened;

// Tolerance within which a boundary line's first point counts as lying on a parcel vertex.
constexpr double kVertexTolerance = 0.00001;

// Every entity of the drawing passing the filter; empty when the selection found nothing.
void SelectAll(drawingutil::SelectionSet& set, const resbuf* filter) {
    // "X" searches the whole drawing with no prompt. Any result other than RTNORM, including
    // finding nothing, drops the set, so its Length is 0.
    if (acedSSGet("X", nullptr, nullptr, filter, set.Fill()) != RTNORM)
        set.Drop();
}

// What is kept of a text before it is erased: enough to rebuild it as an attribute.
struct Label {
    AcGePoint3d position;
    double height = 0;
    double rotation = 0;
    std::string text;
};

// The first text among the group's members, erased; false when the group holds none.
bool TakeFirstText(AcDbObjectId group, Label& label) {
    AcDbObjectIdArray members;
    CollectGroupMembers(group, members);
    for (int j = 0; j < members.length(); ++j) {
        const AcDbObjectId member = members[j];
        // Opened for write because the text found is erased. Members that cannot be opened or are
        // not texts are skipped.
        Opened<AcDbEntity> entity(member, AcDb::kForWrite);
        if (!entity)
            continue;
        AcDbText* text = AcDbText::cast(entity.get());
        if (text == nullptr)
            continue;
        label.position = text->position();
        label.height = text->height();
        label.rotation = text->rotation();
        label.text = text->textStringConst();
        text->erase();
        return true;
    }
    return false;
}

void AttachHeight(AcDbObjectId reference, const Label& label) {
    Opened<AcDbBlockReference> block(reference, AcDb::kForWrite);
    if (!block)
        return;
    // The attribute sits half the text height above the text's insertion point and is centred
    // vertically there. A label at (20, 30) with height 2 gives (20, 31).
    const AcGePoint3d at(label.position.x, label.position.y + label.height * 0.5, label.position.z);
    auto* attribute = new AcDbAttribute(at, label.text.c_str(), "height");
    attribute->setHorizontalMode(AcDb::kTextLeft);
    attribute->setVerticalMode(AcDb::kTextVertMid);
    attribute->setAlignmentPoint(at);
    attribute->setWidthFactor(0.8);
    attribute->setHeight(label.height);
    attribute->setRotation(label.rotation);
    attribute->setLayer("GCD");
    // If the block does not take the attribute, the database does not own it and it is deleted
    // here. Once appended, it is only closed.
    if (block->appendAttribute(attribute) != Acad::eOk) {
        delete attribute;
        return;
    }
    attribute->close();
}

// The boundary lines ("303000") among the group's members, in group order, by their first point.
BoundaryLineStarts BoundaryLinesOf(const AcDbGroup& group) {
    // Starts are keyed by first point with the shared tolerance, so a parcel vertex can look up
    // the lines that begin at it.
    BoundaryLineStarts starts(kVertexTolerance);
    AcDbObjectIdArray members;
    group.allEntityIds(members);
    for (int k = 0; k < members.length(); ++k) {
        const AcDbObjectId member = members[k];
        ads_name name{};
        std::string code;
        AcGePoint2dArray at;
        if (!drawingutil::NameOf(member, name))
            continue;
        GetEntityCode(name, code);
        // A line qualifies only by its code and only when it has at least one point to key it by.
        if (code == "303000" && GetCurvePoints(name, at, 0) && at.length() > 0)
            starts.Add(at[0], member);
    }
    return starts;
}

}  // namespace

void CollectGroupMembers(AcDbObjectId group, AcDbObjectIdArray& ids) {
    // Ids are appended to `ids` without clearing it first, so what the caller passed in is kept.
    Opened<AcDbGroup> opened(group, AcDb::kForWrite);
    if (!opened)
        return;
    AcDbObjectIdArray members;
    opened->allEntityIds(members);
    for (int j = 0; j < members.length(); ++j) {
        const AcDbObjectId id = members[j];
        ids.append(id);
    }
}

void ElevationLabelsCommand() {
    // The filter is DXF group 0 (entity type INSERT) and group 8 (layer GCD).
    const Chain filter(acutBuildList(RTDXF0, "INSERT", 8, "GCD", RTNONE));
    drawingutil::SelectionSet points;
    SelectAll(points, filter.get());
    const int count = points.Length();
    for (int i = 0; i < count; ++i) {
        ads_name entity{};
        if (!points.At(i, entity))
            continue;
        std::string code;
        GetEntityCode(entity, code);
        AcDbObjectId group, reference;
        // A reference needs the elevation code 202101, a group, and an object id that the
        // attribute can be attached through.
        if (code != "202101" || !FindEntityGroup(entity, group) || !drawingutil::IdOfName(entity, reference))
            continue;
        Label label;
        // A group without a text leaves its block as it was.
        if (TakeFirstText(group, label))
            AttachHeight(reference, label);
    }
}

void TransferBoundaryPointData(bool showProgress) {
    drawingutil::SelectionSet all;
    // With no filter every entity is selected, and CheckParcelPolyline then picks the parcels.
    SelectAll(all, nullptr);
    std::vector<AcDbObjectId> parcels;
    const int count = all.Length();
    for (int i = 0; i < count; ++i) {
        ads_name entity{};
        AcDbObjectId id;
        if (all.At(i, entity) && CheckParcelPolyline(entity, 0) && drawingutil::IdOfName(entity, id))
            parcels.push_back(id);
    }
    // The progress text shows only when asked for. Its range is the number of parcels.
    drawingutil::ProgressScope meter(showProgress ? "正在处理界址线......" : nullptr, static_cast<int>(parcels.size()));
    // The boundary lines of each group, built the first time one of its parcels is reached and
    // consumed as vertices take them.
    std::map<AcDbObjectId, BoundaryLineStarts> groupLines;
    // Lines already moved onto a vertex. A line held by several groups is still listed in the
    // others' starts.
    std::set<AcDbObjectId> handedOut;
    for (std::size_t p = 0; p < parcels.size(); ++p) {
        meter.Step(static_cast<int>(p));
        ads_name entity{};
        AcDbObjectId groupId;
        if (!drawingutil::NameOf(parcels[p], entity) || !FindEntityGroup(entity, groupId))
            continue;
        Opened<AcDb2dPolyline> polyline(parcels[p], AcDb::kForWrite);
        if (!polyline)
            continue;
        Opened<AcDbGroup> group(groupId, AcDb::kForWrite);
        if (!group)
            break;  // the drawing's groups cannot be trusted any more
        // A group's lines are read at its first parcel; the only change to them afterwards is
        // this pass handing them out.
        auto lines = groupLines.find(groupId);
        if (lines == groupLines.end())
            lines = groupLines.emplace(groupId, BoundaryLinesOf(*group.get())).first;
        BoundaryLineStarts& starts = lines->second;
        std::unique_ptr<AcDbObjectIterator> vertices(polyline->vertexIterator());
        // The walk over this parcel's vertices stops early once the group has no lines left.
        for (vertices->start(); !vertices->done() && !starts.Empty(); vertices->step()) {
            Opened<AcDb2dVertex> vertex(vertices->objectId(), AcDb::kForWrite);
            if (!vertex)
                continue;
            const AcGePoint3d position = vertex->position();
            // Starting at 0 and then after each rejected match, every line starting at this
            // vertex's x and y is tried in turn.
            for (std::size_t k = starts.NextMatch(position.x, position.y, 0); k != BoundaryLineStarts::kNone;
                 k = starts.NextMatch(position.x, position.y, k + 1)) {
                // A line of several groups handed out through another one is gone.
                if (handedOut.count(starts.Line(k)) != 0)
                    continue;
                Opened<AcDbEntity> point(starts.Line(k), AcDb::kForWrite);
                if (!point)
                    continue;
                // The line's extended data is copied onto the vertex before the line is erased.
                const Chain data(point->xData());
                vertex->setXData(data.get());
                point->erase();
                handedOut.insert(starts.Line(k));
                // Taking the line from this group's starts and breaking means each vertex gets at
                // most one line and no line is matched twice.
                starts.Take(k);
                break;
            }
        }
    }
}

}  // namespace gisexchange

/*
 * Puts imported objects into the working drawing: symbol block references, coded lightweight
 * polylines, group members and the texts of one annotation. PlaceAnnotationText cuts its text with
 * SplitText. SplitText relies on FindText, which steps by GbkCharLength so that a separator is
 * matched only where a character starts and never on the second byte of a double-byte character.
 * The drawing helpers open objects through Opened and return a null id when a step fails.
 */
#include "gisexchange/import_drawing.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "drawingutil/blocks.h"
#include "drawingutil/coded_entities.h"
#include "drawingutil/host_objects.h"
#include "drawingutil/text_entities.h"
#include "drawingutil/view_window.h"
#include "platform/cad/db_block_reference.h"
#include "platform/cad/db_database.h"
#include "platform/cad/db_group.h"
#include "platform/cad/db_symbol_table.h"
#include "platform/text/gbk.h"

namespace gisexchange {
namespace {

using drawingutil::Opened;

// pi / 180, which turns an annotation angle given in degrees into radians; 90 degrees gives pi /
// 2.
constexpr double kRadiansPerDegree = 0.017453292519943295;

// Where the text holds the separator, searched on character boundaries only, never inside a
// double-byte character; npos when nowhere.
std::size_t FindText(const std::string& text, const std::string& separator, std::size_t from = 0) {
    // The step is at least one byte, so a character length of 0 still moves the scan forward and
    // the loop ends. A `from` at or past the end returns npos at once.
    for (std::size_t at = from; at < text.size();
         at += std::max<std::size_t>(1, platform::text::GbkCharLength(text, at)))
        if (text.compare(at, separator.size(), separator) == 0)
            return at;
    return std::string::npos;
}

}  // namespace

AcDbObjectId InsertSymbolBlock(const AcGePoint3d& at, const char* block, const char* code, double scale,
                               double rotation, const char* layer, AcDbObjectId group) {
    // The block definition must be in the drawing before it can be looked up by name. If loading
    // fails, nothing is created.
    if (!InsertBlockFromFile(block))
        return AcDbObjectId();
    AcDbObjectId blockId;
    {
        // The block table is opened in its own scope so that it is closed before the new reference
        // is built and finished.
        Opened<AcDbBlockTable> table(acdbHostApplicationServices()->workingDatabase()->blockTableId(), AcDb::kForRead);
        if (!table || table->getAt(block, blockId) != Acad::eOk)
            return AcDbObjectId();
    }
    // The unique_ptr deletes the reference on each early return. Ownership passes on only through
    // release below.
    auto reference = std::make_unique<AcDbBlockReference>(at, blockId);
    // Only X and Y are scaled and Z stays 1; a scale of 0.5 gives factors (0.5, 0.5, 1).
    if (reference->setScaleFactors(AcGeScale3d(scale, scale, 1)) != Acad::eOk)
        return AcDbObjectId();
    reference->setRotation(rotation);
    // The group is opened for write only when an id is given, because FinishCodedEntity may add
    // the new entity to it.
    Opened<AcDbGroup> opened;
    if (!group.isNull())
        opened.openObject(group, AcDb::kForWrite);
    // release hands the reference to FinishCodedEntity, whose returned id is the caller's result.
    return drawingutil::FinishCodedEntity(reference.release(), code, layer, opened.get());
}

AcDbObjectId CreateImportPolyline(const AcGePoint2dArray& points, double elevation, bool closed, const char* code,
                                  double width, const char* layer) {
    // The closed flag goes on as 1 or 0, and the polyline is always of the lightweight kind.
    return CreateCodedPolyline(points, elevation, closed ? 1 : 0, code, width, kLightweightPolyline, layer);
}

// When the group cannot be opened, the entity is left out without any report.
void AppendToGroup(AcDbObjectId group, AcDbObjectId entity) {
    Opened<AcDbGroup> opened(group, AcDb::kForWrite);
    if (opened)
        opened->append(entity);
}

std::vector<std::string> SplitText(const std::string& text, const std::string& separator) {
    std::vector<std::string> pieces;
    // An empty separator would match at `from` every time without moving forward. It is answered
    // by the whole text as one piece.
    if (separator.empty())
        return {text};
    std::size_t from = 0;
    // Each separator closes a piece and the rest after the last one becomes the final piece.
    // "a#=b#=" gives "a", "b" and "", and "" gives one empty piece.
    for (;;) {
        const std::size_t at = FindText(text, separator, from);
        if (at == std::string::npos) {
            pieces.push_back(text.substr(from));
            return pieces;
        }
        pieces.push_back(text.substr(from, at - from));
        from = at + separator.size();
    }
}

// Texts of one annotation: pieces cut at "#=", each with an optional raised ("#+") or lowered
// ("#-") half-height tail.
std::vector<AcDbObjectId> PlaceAnnotationText(const std::string& text, const AcGePoint3d& at, double height,
                                              double width, double angle, const char* justification,
                                              const std::string& code, const std::string& layer) {
    std::vector<AcDbObjectId> ids;
    const double rotation = angle * kRadiansPerDegree;
    // A width of 1.6 over a height of 2 gives 0.8. A height of 0 or less gives a factor of 0
    // rather than a division.
    const double widthFactor = height > 0 ? width / height : 0;
    // y is captured by the lambda by reference, so a raised or lowered shift made for a tail moves
    // where that tail is drawn.
    double y = at.y;
    auto draw = [&](const std::string& part, double x, double partHeight) {
        // An empty part, such as the head of "#+2", draws nothing and yields a null id. Only ids
        // that are not null are collected.
        if (part.empty())
            return AcDbObjectId();
        const AcDbObjectId id = CreateText(AcGePoint3d(x, y, 0), part.c_str(), justification, code.c_str(), partHeight,
                                           layer.c_str(), rotation, widthFactor, nullptr);
        if (!id.isNull())
            ids.push_back(id);
        return id;
    };
    // Each piece starts at the annotation's own x. Only a tail is shifted across.
    for (const std::string& piece : SplitText(text, "#=")) {
        const std::size_t raised = FindText(piece, "#+");
        const std::size_t lowered = FindText(piece, "#-");
        // npos is the largest size_t, so min picks whichever marker exists, or the earlier one
        // when both do.
        const std::size_t marker = std::min(raised, lowered);
        if (marker == std::string::npos) {
            draw(piece, at.x, height);
            continue;
        }
        double x = at.x;
        // The head is drawn first so that its extents can place the tail.
        const AcDbObjectId normal = draw(piece.substr(0, marker), x, height);
        ads_name entity{};
        AcGePoint3d low, high;
        // When the head was not drawn or has no extents, the tail starts at the annotation's x.
        if (drawingutil::NameOf(normal, entity) && EntityExtents(entity, low, high, 0))
            x += high.x - low.x;
        // With a height of 2, "#+" lifts the tail by 1.5 and "#-" drops it by 0.5. At y 10 and 20
        // this gives 11.5 and 19.5.
        y += marker == raised ? 0.75 * height : -0.25 * height;
        // The tail skips the two bytes of the marker and is drawn at half the height.
        draw(piece.substr(marker + 2), x, 0.5 * height);
    }
    return ids;
}

}  // namespace gisexchange

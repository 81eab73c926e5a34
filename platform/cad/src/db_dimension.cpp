/*
 * Holds the state shared by dimension entities: text position, override text, picture block, style
 * name, flag bits and normal. It also defines two linear kinds that add two extension-line origins
 * and a dimension-line point. Setters check their input and then assign through DERO_MODIFY. The
 * DXF writers chain from the base class down, each level adding its own group codes, and the
 * readers follow the same chain; a code absent from the input leaves the current value in place.
 * Aligned and rotated kinds differ in how measurement() is computed, which the base writer emits
 * under code 42, and in the extra angle each writes.
 */
#include "platform/cad/db_dimension.h"

#include <cmath>

#include "dxf_direction.h"
#include "modify_guard.h"
#include "platform/cad/db_block_table_record.h"
#include "platform/cad/db_database.h"

using platform::cad::PeekObject;

namespace {

// Aligned and rotated dimensions share their points: the dimension line's (10) and the origins of
// the two extension lines (13, 14).
void WriteLinearPoints(AcDbDxfFiler* filer, const AcGePoint3d& dimLine, const AcGePoint3d& x1, const AcGePoint3d& x2) {
    // Both linear kinds write the aligned subclass marker here; the rotated kind adds its own
    // marker after its angle.
    filer->writeSubclass("AcDbAlignedDimension");
    filer->writePoint(10, dimLine);
    filer->writePoint(13, x1);
    filer->writePoint(14, x2);
}

// Each point is replaced only when its code is present, so a partial list keeps the other points
// as they were.
void ReadLinearPoints(const AcDbDxfFiler* filer, AcGePoint3d& dimLine, AcGePoint3d& x1, AcGePoint3d& x2) {
    if (const auto* t = filer->find(10))
        dimLine = t->point;
    if (const auto* t = filer->find(13))
        x1 = t->point;
    if (const auto* t = filer->find(14))
        x2 = t->point;
}

}  // namespace

DERO_RX_DEFINE_MEMBERS(AcDbDimension, "DIMENSION", AcDbEntity)
DERO_RX_DEFINE_MEMBERS(AcDbAlignedDimension, "DIMENSION", AcDbDimension)
DERO_RX_DEFINE_MEMBERS(AcDbRotatedDimension, "DIMENSION", AcDbDimension)

Acad::ErrorStatus AcDbDimension::setTextPosition(const AcGePoint3d& point) { DERO_MODIFY(textPosition_ = point); }
// A null pointer sets the override text to empty instead of failing.
Acad::ErrorStatus AcDbDimension::setDimensionText(const char* text) {
    DERO_MODIFY(text_ = text != nullptr ? text : "");
}

// A null id detaches the picture block; a non-null id must resolve to a block table record,
// otherwise eWrongObjectType is returned and nothing changes.
Acad::ErrorStatus AcDbDimension::setDimBlockId(AcDbObjectId block) {
    if (!block.isNull() && AcDbBlockTableRecord::cast(PeekObject(block)) == nullptr)
        return Acad::eWrongObjectType;
    DERO_MODIFY(block_ = block);
}

// The style name is never allowed to become null or empty; dxfInFields keeps the same rule by
// skipping an empty code 3.
Acad::ErrorStatus AcDbDimension::setDimensionStyleName(const char* name) {
    if (name == nullptr || *name == '\0')
        return Acad::eInvalidInput;
    DERO_MODIFY(style_ = name);
}

// Stored at unit length, so (0,0,5) is kept as (0,0,1); a zero vector is refused.
Acad::ErrorStatus AcDbDimension::setNormal(const AcGeVector3d& normal) {
    if (normal.isZeroLength())
        return Acad::eInvalidInput;
    DERO_MODIFY(normal_ = normal.normal());
}

void AcDbDimension::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    filer->writeSubclass("AcDbDimension");
    // The block is written by name: a null or unresolvable id writes an empty name, which
    // dxfInFields reads back as a null id.
    auto* block = AcDbBlockTableRecord::cast(PeekObject(block_));
    filer->writeString(2, block != nullptr ? block->name() : "");
    filer->writePoint(11, textPosition_);
    // Code 70 joins the kind from dimensionType() with the kept flag bits; dxfInFields strips the
    // kind bits off again with kTypeBits.
    filer->writeInt(70, dimensionType() | flags_);
    filer->writeString(1, text_);
    filer->writeString(3, style_);
    // The value comes from the subclass's measurement(), so it is derived on output and never read
    // back.
    filer->writeReal(42, measurement());
    filer->writeVector(210, normal_);
}

Acad::ErrorStatus AcDbDimension::dxfInFields(const AcDbDxfFiler* filer) {
    // The normal is checked before the base entity fields are read, so a direction that
    // IsFiniteDirection rejects refuses the input with the object untouched.
    const auto* normal = filer->find(210);
    if (!platform::cad::IsFiniteDirection(normal))
        return Acad::eInvalidInput;
    Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer);
    if (es != Acad::eOk)
        return es;
    if (const auto* t = filer->find(11))
        textPosition_ = t->point;
    // The picture block is named; it is found among the drawing's blocks, which are read first.
    if (const auto* t = filer->find(2)) {
        AcDbObjectId block;
        // No database, no block table, an empty name, or a name the table lacks all give a null
        // picture block id.
        auto* blocks = database() != nullptr ? AcDbBlockTable::cast(PeekObject(database()->blockTableId())) : nullptr;
        if (t->text.empty() || blocks == nullptr || blocks->getAt(t->text.c_str(), block) != Acad::eOk)
            block.setNull();
        block_ = block;
    }
    // The kind is the class; the bits above it (picture used once, text moved) are kept.
    if (const auto* t = filer->find(70))
        flags_ = static_cast<int>(t->integer) & ~kTypeBits;
    if (const auto* t = filer->find(1))
        text_ = t->text;
    // An empty style name is skipped, so the style stays non-empty.
    if (const auto* t = filer->find(3); t != nullptr && !t->text.empty())
        style_ = t->text;
    // A zero-length normal keeps the previous normal; any other is stored at unit length, as
    // setNormal does.
    if (normal != nullptr && !AcGeVector3d(normal->point.x, normal->point.y, normal->point.z).isZeroLength())
        normal_ = AcGeVector3d(normal->point.x, normal->point.y, normal->point.z).normal();
    return Acad::eOk;
}

namespace {
// Widens the extents by each point in turn; an empty list leaves them unchanged.
void AddPoints(AcDbExtents& extents, std::initializer_list<AcGePoint3d> points) {
    for (const auto& p : points)
        extents.addPoint(p);
}
}  // namespace

AcDbAlignedDimension::AcDbAlignedDimension(const AcGePoint3d& xLine1, const AcGePoint3d& xLine2,
                                           const AcGePoint3d& dimLine, const char* text)
    : x1_(xLine1), x2_(xLine2), dimLine_(dimLine) {
    // Null text leaves the default override text as it is.
    if (text != nullptr)
        setDimensionText(text);
}

Acad::ErrorStatus AcDbAlignedDimension::setXLine1Point(const AcGePoint3d& point) { DERO_MODIFY(x1_ = point); }
Acad::ErrorStatus AcDbAlignedDimension::setXLine2Point(const AcGePoint3d& point) { DERO_MODIFY(x2_ = point); }
Acad::ErrorStatus AcDbAlignedDimension::setDimLinePoint(const AcGePoint3d& point) { DERO_MODIFY(dimLine_ = point); }
Acad::ErrorStatus AcDbAlignedDimension::setOblique(double angle) { DERO_MODIFY(oblique_ = angle); }

// Straight-line distance between the extension-line origins: (0,0,0) to (3,4,0) measures 5.
double AcDbAlignedDimension::measurement() const { return x1_.distanceTo(x2_); }

Acad::ErrorStatus AcDbAlignedDimension::getGeomExtents(AcDbExtents& extents) const {
    // Reset first so earlier contents of the caller's extents cannot widen the box; the box covers
    // both origins, the dimension-line point and the text position.
    extents = AcDbExtents();
    AddPoints(extents, {x1_, x2_, dimLine_, textPosition()});
    return Acad::eOk;
}

void AcDbAlignedDimension::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbDimension::dxfOutFields(filer);
    WriteLinearPoints(filer, dimLine_, x1_, x2_);
    // A zero oblique angle is left out of the output; on read, an absent code 52 keeps the current
    // angle.
    if (oblique_ != 0)
        filer->writeAngle(52, oblique_);
}

Acad::ErrorStatus AcDbAlignedDimension::dxfInFields(const AcDbDxfFiler* filer) {
    Acad::ErrorStatus es = AcDbDimension::dxfInFields(filer);
    if (es != Acad::eOk)
        return es;
    ReadLinearPoints(filer, dimLine_, x1_, x2_);
    if (const auto* t = filer->find(52))
        oblique_ = filer->angleOf(*t);
    return Acad::eOk;
}

AcDbRotatedDimension::AcDbRotatedDimension(double rotation, const AcGePoint3d& xLine1, const AcGePoint3d& xLine2,
                                           const AcGePoint3d& dimLine, const char* text)
    : x1_(xLine1), x2_(xLine2), dimLine_(dimLine), rotation_(rotation) {
    if (text != nullptr)
        setDimensionText(text);
}

Acad::ErrorStatus AcDbRotatedDimension::setRotation(double rotation) { DERO_MODIFY(rotation_ = rotation); }

// Projects the span between the origins onto the direction at rotation_ radians and drops the
// sign: for (0,0) to (3,4), rotation 0 gives 3 and rotation π/2 gives 4.
double AcDbRotatedDimension::measurement() const {
    return std::abs((x2_.x - x1_.x) * std::cos(rotation_) + (x2_.y - x1_.y) * std::sin(rotation_));
}

Acad::ErrorStatus AcDbRotatedDimension::getGeomExtents(AcDbExtents& extents) const {
    extents = AcDbExtents();
    AddPoints(extents, {x1_, x2_, dimLine_, textPosition()});
    return Acad::eOk;
}

void AcDbRotatedDimension::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbDimension::dxfOutFields(filer);
    WriteLinearPoints(filer, dimLine_, x1_, x2_);
    // The rotation is written even when zero, unlike the aligned oblique angle.
    filer->writeAngle(50, rotation_);
    filer->writeSubclass("AcDbRotatedDimension");
}

Acad::ErrorStatus AcDbRotatedDimension::dxfInFields(const AcDbDxfFiler* filer) {
    Acad::ErrorStatus es = AcDbDimension::dxfInFields(filer);
    if (es != Acad::eOk)
        return es;
    ReadLinearPoints(filer, dimLine_, x1_, x2_);
    if (const auto* t = filer->find(50))
        rotation_ = filer->angleOf(*t);
    return Acad::eOk;
}

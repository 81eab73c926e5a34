/*
 * Implements single-line text entities and the attribute and attribute definition built on them.
 * AcDbText keeps a position, taken as the left end of the baseline, and a separate alignment
 * point. For alignments other than the default, adjustAlignment derives the position from the
 * alignment point using an estimated text width; both objectAppended and textFieldsIn finish by
 * calling it. textFieldsOut and textFieldsIn are shared by all three classes, each passing its own
 * vertical-mode group: 73 for text, 74 for attributes. The readers check every group that can fail
 * before changing the entity's fields. Attribute tags are stored upper-cased and may not contain
 * spaces.
 */
#include "platform/cad/db_text.h"

#include <cmath>

#include "dxf_direction.h"
#include "modify_guard.h"
#include "platform/cad/db_database.h"
#include "platform/cad/db_symbol_records.h"
#include "platform/cad/resbuf.h"
#include "platform/text/gbk.h"

using platform::cad::PeekObject;

namespace {
constexpr double kDefaultTextSize = 2.5;  // TEXTSIZE of a new metric drawing
}

DERO_RX_DEFINE_MEMBERS(AcDbText, "TEXT", AcDbEntity)
DERO_RX_DEFINE_MEMBERS(AcDbAttribute, "ATTRIB", AcDbText)
DERO_RX_DEFINE_MEMBERS(AcDbAttributeDefinition, "ATTDEF", AcDbText)

AcDbText::AcDbText(const AcGePoint3d& position, const char* text, AcDbObjectId style, double height, double rotation)
    : position_(position),
      alignment_(position),
      text_(text != nullptr ? text : ""),
      height_(height),
      rotation_(rotation),
      style_(style) {}

// The caller owns the copy made by acutNewString.
char* AcDbText::textString() const { return acutNewString(text_.c_str()); }

// Null is refused, but an empty string is accepted.
Acad::ErrorStatus AcDbText::setTextString(const char* text) {
    if (text == nullptr)
        return Acad::eInvalidInput;
    DERO_MODIFY(text_ = text);
}

Acad::ErrorStatus AcDbText::setPosition(const AcGePoint3d& position) { DERO_MODIFY(position_ = position); }
Acad::ErrorStatus AcDbText::setAlignmentPoint(const AcGePoint3d& point) { DERO_MODIFY(alignment_ = point); }
Acad::ErrorStatus AcDbText::setRotation(double rotation) { DERO_MODIFY(rotation_ = rotation); }
Acad::ErrorStatus AcDbText::setOblique(double angle) { DERO_MODIFY(oblique_ = angle); }
Acad::ErrorStatus AcDbText::setThickness(double thickness) { DERO_MODIFY(thickness_ = thickness); }
Acad::ErrorStatus AcDbText::setHorizontalMode(AcDb::TextHorzMode mode) { DERO_MODIFY(horz_ = mode); }
Acad::ErrorStatus AcDbText::setVerticalMode(AcDb::TextVertMode mode) { DERO_MODIFY(vert_ = mode); }

Acad::ErrorStatus AcDbText::setHeight(double height) {
    // Written as !(height > 0) so that NaN is refused along with zero and negatives.
    if (!(height > 0))
        return Acad::eInvalidInput;
    DERO_MODIFY(height_ = height);
}

Acad::ErrorStatus AcDbText::setWidthFactor(double factor) {
    if (!(factor > 0))
        return Acad::eInvalidInput;
    DERO_MODIFY(widthFactor_ = factor);
}

Acad::ErrorStatus AcDbText::setTextStyle(AcDbObjectId style) {
    // A null or non-style id is refused here, while objectAppended fills in a style for a null
    // one.
    if (AcDbTextStyleTableRecord::cast(PeekObject(style)) == nullptr)
        return Acad::eWrongObjectType;
    DERO_MODIFY(style_ = style);
}

Acad::ErrorStatus AcDbText::setNormal(const AcGeVector3d& normal) {
    if (normal.isZeroLength())
        return Acad::eInvalidInput;
    // The normal is stored at unit length.
    DERO_MODIFY(normal_ = normal.normal());
}

namespace {
// Estimated width: a two-byte GBK character counts a full height wide, any other character 0.6 of
// the height, both scaled by the width factor. For example, two ASCII letters and one Chinese
// character at height 2.5 give 0.6*2.5*2 + 2.5 = 5.5.
double TextWidth(const std::string& text, double height, double widthFactor) {
    double width = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t len = platform::text::GbkCharLength(text, i);
        width += (len == 2 ? 1.0 : 0.6) * height * widthFactor;
        i += len;
    }
    return width;
}
}  // namespace

Acad::ErrorStatus AcDbText::getGeomExtents(AcDbExtents& extents) const {
    // A height that is not positive is treated as 0, giving a flat box.
    double h = height_ > 0 ? height_ : 0;
    double w = TextWidth(text_, h, widthFactor_);
    // Box corners in the text's own frame, from the left end of the baseline at the position.
    double c = std::cos(rotation_), s = std::sin(rotation_);
    extents = AcDbExtents();
    // The box turns about the position by the rotation. Oblique and alignment do not change it,
    // and every corner takes the position's z.
    const double corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    for (const auto& k : corners)
        extents.addPoint(
            AcGePoint3d(position_.x + k[0] * c - k[1] * s, position_.y + k[0] * s + k[1] * c, position_.z));
    return Acad::eOk;
}

void AcDbText::objectAppended() {
    AcDbEntity::objectAppended();
    AcDbDatabase* db = database();
    // A null style, or one from another database, is replaced by the database's current text
    // style.
    if (style_.isNull() || style_.database() != db)
        style_ = db->textstyle();
    // A text without a height takes its style's fixed height, or the drawing's default text size.
    if (!(height_ > 0)) {
        auto* style = AcDbTextStyleTableRecord::cast(PeekObject(style_));
        // A style with a positive size fixes the height; otherwise the metric default is used.
        height_ = style != nullptr && style->textSize() > 0 ? style->textSize() : kDefaultTextSize;
    }
    // This runs last, because the alignment offset depends on the final height.
    adjustAlignment();
}

Acad::ErrorStatus AcDbText::adjustAlignment(const AcDbDatabase* /*database*/) {
    // With the default, Align or Fit alignment, the position stays as stored.
    if (isDefaultAlignment() || horz_ == AcDb::kTextAlign || horz_ == AcDb::kTextFit)
        return Acad::eOk;
    if (!beginModify())
        return Acad::eNotOpenForWrite;
    double w = TextWidth(text_, height_, widthFactor_);
    // Center and Mid shift left by half the width, and Right by the full width. Mid or vertical
    // Mid shifts down half the height, and Top the full height. For example, Right with width 5.5,
    // rotation 0 and alignment (10,0) gives position (4.5,0).
    double dx = (horz_ == AcDb::kTextCenter || horz_ == AcDb::kTextMid) ? -w / 2 : horz_ == AcDb::kTextRight ? -w : 0;
    double dy = horz_ == AcDb::kTextMid || vert_ == AcDb::kTextVertMid ? -height_ / 2
                : vert_ == AcDb::kTextTop                              ? -height_
                                                                       : 0;
    double c = std::cos(rotation_), s = std::sin(rotation_);
    // The offset is rotated like the text, and z comes from the alignment point.
    position_ = AcGePoint3d(alignment_.x + dx * c - dy * s, alignment_.y + dx * s + dy * c, alignment_.z);
    return Acad::eOk;
}

void AcDbText::textFieldsOut(AcDbDxfFiler* filer) const {
    filer->writeSubclass("AcDbText");
    // Thickness is written only when it is non-zero.
    if (thickness_ != 0)
        filer->writeReal(39, thickness_);
    filer->writePoint(10, position_);
    filer->writeReal(40, height_);
    filer->writeString(1, text_);
    filer->writeAngle(50, rotation_);
    filer->writeReal(41, widthFactor_);
    filer->writeAngle(51, oblique_);
    auto* style = AcDbTextStyleTableRecord::cast(PeekObject(style_));
    // A missing style is written as "Standard", because the file carries style names.
    filer->writeString(7, style != nullptr ? style->name() : "Standard");
    filer->writeInt(71, generation_);
    filer->writeInt(72, horz_);
    // The alignment point is written only for non-default alignments, which are the only ones that
    // derive the position from it.
    if (!isDefaultAlignment())
        filer->writePoint(11, alignment_);
    filer->writeVector(210, normal_);
}

Acad::ErrorStatus AcDbText::textFieldsIn(const AcDbDxfFiler* filer, int verticalModeCode) {
    const auto* normal = filer->find(210);
    // A 210 group whose direction fails IsFiniteDirection refuses the whole entity.
    if (!platform::cad::IsFiniteDirection(normal))
        return Acad::eInvalidInput;
    // The style is resolved into a local, so style_ changes only after every check and the base
    // read pass.
    AcDbObjectId style = style_;
    if (const auto* t = filer->find(7)) {
        // An entity read before it joins a database resolves styles in the working database.
        AcDbDatabase* db = database() != nullptr ? database() : acdbHostApplicationServices()->workingDatabase();
        auto* table = AcDbTextStyleTable::cast(PeekObject(db->textStyleTableId()));
        if (table == nullptr || table->getAt(t->text.c_str(), style) != Acad::eOk)
            return Acad::eKeyNotFound;
    }
    const auto* height = filer->find(40);
    const auto* width = filer->find(41);
    // Height and width factor, when present, must be positive; NaN fails the test too.
    if ((height != nullptr && !(height->real > 0)) || (width != nullptr && !(width->real > 0)))
        return Acad::eInvalidInput;
    const auto* horz = filer->find(72);
    const auto* vert = filer->find(verticalModeCode);
    // Horizontal modes run 0..5 and vertical modes 0..3.
    if ((horz != nullptr && (horz->integer < 0 || horz->integer > 5)) ||
        (vert != nullptr && (vert->integer < 0 || vert->integer > 3)))
        return Acad::eInvalidInput;
    // The base entity read comes only after all checks, so a refused group leaves the text fields
    // unchanged.
    Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer);
    if (es != Acad::eOk)
        return es;
    style_ = style;
    if (const auto* t = filer->find(10))
        position_ = t->point;
    if (const auto* t = filer->find(11))
        alignment_ = t->point;
    if (height != nullptr)
        height_ = height->real;
    if (width != nullptr)
        widthFactor_ = width->real;
    if (const auto* t = filer->find(1))
        text_ = t->text;
    if (const auto* t = filer->find(50))
        rotation_ = filer->angleOf(*t);
    if (const auto* t = filer->find(51))
        oblique_ = filer->angleOf(*t);
    if (const auto* t = filer->find(39))
        thickness_ = t->real;
    if (const auto* t = filer->find(71))
        generation_ = static_cast<int>(t->integer);
    if (horz != nullptr)
        horz_ = static_cast<AcDb::TextHorzMode>(horz->integer);
    if (vert != nullptr)
        vert_ = static_cast<AcDb::TextVertMode>(vert->integer);
    // A zero-length normal in the file is ignored and the old normal stays.
    if (normal != nullptr && !AcGeVector3d(normal->point.x, normal->point.y, normal->point.z).isZeroLength())
        normal_ = AcGeVector3d(normal->point.x, normal->point.y, normal->point.z).normal();
    // For non-default alignments, the position read from group 10 is recomputed here from the
    // alignment point.
    return adjustAlignment();
}

void AcDbText::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    textFieldsOut(filer);
    // A second AcDbText marker precedes group 73, so the vertical mode sits after the fields
    // shared with attributes.
    filer->writeSubclass("AcDbText");
    filer->writeInt(73, vert_);
}

Acad::ErrorStatus AcDbText::dxfInFields(const AcDbDxfFiler* filer) { return textFieldsIn(filer, 73); }

namespace {
// Tags are kept in upper case; spaces are not allowed.
bool NormalizeTag(const char* tag, std::string& out) {
    // A null or empty tag is refused.
    if (tag == nullptr || *tag == '\0')
        return false;
    std::string text = tag;
    // The loop steps by GBK character length, so only character starts are tested for a space.
    for (std::size_t i = 0; i < text.size(); i += platform::text::GbkCharLength(text, i))
        if (text[i] == ' ')
            return false;
    out = platform::text::GbkToUpper(text);
    return true;
}
}  // namespace

AcDbAttribute::AcDbAttribute(const AcGePoint3d& position, const char* text, const char* tag, AcDbObjectId style)
    : AcDbText(position, text, style) {
    // An invalid tag leaves tag_ empty, and a later read then refuses the attribute unless the
    // file supplies a tag.
    NormalizeTag(tag, tag_);
}

char* AcDbAttribute::tag() const { return acutNewString(tag_.c_str()); }

Acad::ErrorStatus AcDbAttribute::setTag(const char* tag) {
    std::string text;
    if (!NormalizeTag(tag, text))
        return Acad::eInvalidInput;
    DERO_MODIFY(tag_ = text);
}

// Invisible is bit 1 of flags_; other bits are kept.
Acad::ErrorStatus AcDbAttribute::setInvisible(bool on) { DERO_MODIFY(flags_ = on ? (flags_ | 1) : (flags_ & ~1)); }

void AcDbAttribute::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    textFieldsOut(filer);
    filer->writeSubclass("AcDbAttribute");
    filer->writeString(2, tag_);
    filer->writeInt(70, flags_);
    filer->writeInt(73, fieldLength_);
    // Attributes carry their vertical mode in group 74, because 73 holds the field length.
    filer->writeInt(74, verticalMode());
}

Acad::ErrorStatus AcDbAttribute::dxfInFields(const AcDbDxfFiler* filer) {
    std::string tag = tag_;
    // The tag names the attribute: one read without it could not be written.
    if (const auto* t = filer->find(2); (t != nullptr && !NormalizeTag(t->text.c_str(), tag)) || tag.empty())
        return Acad::eInvalidInput;
    Acad::ErrorStatus es = textFieldsIn(filer, 74);
    if (es != Acad::eOk)
        return es;
    // The tag is stored only after the shared text fields were read without error.
    tag_ = tag;
    if (const auto* t = filer->find(70))
        flags_ = static_cast<int>(t->integer);
    if (const auto* t = filer->find(73))
        fieldLength_ = static_cast<int>(t->integer);
    return Acad::eOk;
}

AcDbAttributeDefinition::AcDbAttributeDefinition(const AcGePoint3d& position, const char* text, const char* tag,
                                                 const char* prompt, AcDbObjectId style)
    : AcDbText(position, text, style), prompt_(prompt != nullptr ? prompt : "") {
    // An invalid tag leaves tag_ empty, as for attributes.
    NormalizeTag(tag, tag_);
}

Acad::ErrorStatus AcDbAttributeDefinition::setTag(const char* tag) {
    std::string text;
    if (!NormalizeTag(tag, text))
        return Acad::eInvalidInput;
    DERO_MODIFY(tag_ = text);
}

Acad::ErrorStatus AcDbAttributeDefinition::setPrompt(const char* prompt) {
    DERO_MODIFY(prompt_ = prompt != nullptr ? prompt : "");
}

void AcDbAttributeDefinition::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    textFieldsOut(filer);
    filer->writeSubclass("AcDbAttributeDefinition");
    // The prompt is written before the tag, and the reader finds each by its group code.
    filer->writeString(3, prompt_);
    filer->writeString(2, tag_);
    filer->writeInt(70, flags_);
    filer->writeInt(74, verticalMode());
}

Acad::ErrorStatus AcDbAttributeDefinition::dxfInFields(const AcDbDxfFiler* filer) {
    // The same tag rule as for attributes applies, and the tag is checked before any text field is
    // read.
    std::string tag = tag_;
    // The tag names the attribute: one read without it could not be written.
    if (const auto* t = filer->find(2); (t != nullptr && !NormalizeTag(t->text.c_str(), tag)) || tag.empty())
        return Acad::eInvalidInput;
    Acad::ErrorStatus es = textFieldsIn(filer, 74);
    if (es != Acad::eOk)
        return es;
    tag_ = tag;
    // A missing group 3 keeps the current prompt.
    if (const auto* t = filer->find(3))
        prompt_ = t->text;
    if (const auto* t = filer->find(70))
        flags_ = static_cast<int>(t->integer);
    return Acad::eOk;
}

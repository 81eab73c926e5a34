/*
 * Implements the layer, linetype and text style symbol table records. Each setter checks its input
 * first, then opens the record through beginModify, then stores the value. Each record writes and
 * reads its own DXF subclass on top of AcDbSymbolTableRecord. The layer reader resolves every
 * group that can fail (linetype name, colour) before it calls the base reader, so a refused layer
 * keeps its old fields. It also saves its subclass's unread groups in kept_, which dxfOutFields
 * writes back. An off layer is stored as the sign of group 62, and its linetype travels as a name
 * looked up in the database's linetype table.
 */
#include "platform/cad/db_symbol_records.h"

#include "platform/cad/db_database.h"
#include "platform/cad/resbuf.h"

using platform::cad::PeekObject;

// Each line ties a record class to its DXF object name and to AcDbSymbolTableRecord as its parent
// class.
DERO_RX_DEFINE_MEMBERS(AcDbLayerTableRecord, "LAYER", AcDbSymbolTableRecord)
DERO_RX_DEFINE_MEMBERS(AcDbLinetypeTableRecord, "LTYPE", AcDbSymbolTableRecord)
DERO_RX_DEFINE_MEMBERS(AcDbTextStyleTableRecord, "STYLE", AcDbSymbolTableRecord)
DERO_RX_DEFINE_MEMBERS(AcDbRegAppTableRecord, "APPID", AcDbSymbolTableRecord)

AcCmColor AcDbLayerTableRecord::color() const {
    // Only a colour index is held in a field. A true colour read from a file stays among the kept_
    // groups and does not show in the colour returned here.
    AcCmColor c;
    c.setColorIndex(color_);
    return c;
}

// Index 0 and 256 are refused, as the existing comment says, and so is anything outside 1..255.
Acad::ErrorStatus AcDbLayerTableRecord::setColor(const AcCmColor& color) {
    // A layer's colour is a real colour: neither ByLayer nor ByBlock.
    if (color.colorIndex() < 1 || color.colorIndex() > 255)
        return Acad::eInvalidInput;
    // The range check comes before beginModify, so a refused colour never opens the record for
    // write.
    if (!beginModify())
        return Acad::eNotOpenForWrite;
    // off_ is left alone, so a layer that is off stays off and is written with the new index
    // negated.
    color_ = color.colorIndex();
    // A true colour or colour name read with the layer would outrank the colour set now.
    std::erase_if(kept_, [](const platform::cad::DxfTag& tag) { return tag.code == 420 || tag.code == 430; });
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLayerTableRecord::setIsOff(bool off) {
    if (!beginModify())
        return Acad::eNotOpenForWrite;
    off_ = off;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLayerTableRecord::setIsFrozen(bool frozen) {
    if (!beginModify())
        return Acad::eNotOpenForWrite;
    // Frozen is bit 1 of the flags that the base record writes as group 70; locked is bit 4.
    setFlagBit(1, frozen);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLayerTableRecord::setIsLocked(bool locked) {
    if (!beginModify())
        return Acad::eNotOpenForWrite;
    setFlagBit(4, locked);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLayerTableRecord::setIsPlottable(bool plottable) {
    if (!beginModify())
        return Acad::eNotOpenForWrite;
    // Only the false state reaches the file, as a 290 group with value 0.
    plottable_ = plottable;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLayerTableRecord::setLinetypeObjectId(AcDbObjectId linetype) {
    // A null id is accepted and is written out as "Continuous". Any other id must peek to a
    // linetype record.
    if (!linetype.isNull() && AcDbLinetypeTableRecord::cast(PeekObject(linetype)) == nullptr)
        return Acad::eWrongObjectType;
    if (!beginModify())
        return Acad::eNotOpenForWrite;
    linetype_ = linetype;
    return Acad::eOk;
}

void AcDbLayerTableRecord::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbSymbolTableRecord::dxfOutFields(filer);
    filer->writeSubclass("AcDbLayerTableRecord");
    // A layer that is off keeps its colour with a negative sign.
    filer->writeInt(62, off_ ? -static_cast<int>(color_) : color_);
    auto* lt = AcDbLinetypeTableRecord::cast(PeekObject(linetype_));
    // A null or non-linetype id falls back to the name "Continuous", since the group carries a
    // name rather than an id.
    filer->writeString(6, lt != nullptr ? lt->name() : "Continuous");
    // When group 290 is absent, the reader leaves plottable_ as it was, so the plottable default
    // needs no group.
    if (!plottable_)
        filer->writeInt(290, 0);
    // The saved groups follow the record's own fields, less any 420 or 430 that setColor removed.
    for (const auto& tag : kept_)
        filer->writeTag(tag);
}

Acad::ErrorStatus AcDbLayerTableRecord::dxfInFields(const AcDbDxfFiler* filer) {
    // The linetype is resolved into a local, so linetype_ changes only once every check and the
    // base read have passed.
    AcDbObjectId linetype = linetype_;
    if (const auto* lt = filer->find(6)) {
        // A record being read before it joins a database looks names up in the working database.
        AcDbDatabase* db = database() != nullptr ? database() : acdbHostApplicationServices()->workingDatabase();
        auto* table = AcDbLinetypeTable::cast(PeekObject(db->linetypeTableId()));
        // An unknown linetype name fails the whole read before any field, including the name, is
        // touched.
        if (table == nullptr || table->getAt(lt->text.c_str(), linetype) != Acad::eOk)
            return Acad::eKeyNotFound;
    }
    const auto* color = filer->find(62);
    // The accepted values are 1..255 and -255..-1. Zero is refused; for example, -7 is accepted
    // and 256 is not.
    if (color != nullptr && (color->integer == 0 || color->integer > 255 || color->integer < -255))
        return Acad::eInvalidInput;
    // The base reader may rename the record. If it fails, no layer field has changed yet.
    Acad::ErrorStatus es = AcDbSymbolTableRecord::dxfInFields(filer);
    if (es != Acad::eOk)
        return es;
    linetype_ = linetype;
    if (color != nullptr) {
        off_ = color->integer < 0;
        // Worked through: -7 gives off_ true and color_ 7, while 7 gives off_ false and color_ 7.
        color_ = static_cast<Adesk::UInt16>(off_ ? -color->integer : color->integer);
    }
    if (const auto* plot = filer->find(290))
        plottable_ = plot->integer != 0;
    // This runs last, after the own groups above have been taken, so kept_ reflects only a read
    // that succeeded.
    keepOtherGroups(*filer);
    return Acad::eOk;
}

// The groups of the layer's own subclass other than those read above; files of R12 have no
// subclasses, and their common part is known by its codes.
void AcDbLayerTableRecord::keepOtherGroups(const AcDbDxfFiler& filer) {
    // First pass: a single group 100 anywhere means the file is split into subclasses.
    bool markers = false;
    for (const auto& tag : filer.tags())
        markers = markers || tag.code == 100;
    platform::cad::DxfTagList kept;
    // Without markers, every group counts as the layer's own from the start. With markers, own
    // becomes true only inside the AcDbLayerTableRecord subclass.
    bool own = !markers, bracket = false;
    for (const auto& tag : filer.tags()) {
        if (tag.code == 102) {
            // A 102 whose text starts with '{' opens an application group, and any other 102
            // closes it. Groups inside, and the 102 groups themselves, are never kept.
            bracket = !tag.text.empty() && tag.text[0] == '{';
            continue;
        }
        // A group is kept only if it is not one of the groups read above and not a code of 0 or
        // below. In marker-less files, 330 is also skipped, because it belongs to the common part
        // there.
        if (tag.code == 100)
            own = tag.text == "AcDbLayerTableRecord";
        else if (own && !bracket && tag.code > 0 && tag.code != 2 && tag.code != 5 && tag.code != 6 && tag.code != 62 &&
                 tag.code != 70 && tag.code != 290 && (markers || tag.code != 330))
            kept.push_back(tag);
    }
    // The list is replaced whole, so reading the same layer twice does not pile up groups.
    kept_ = std::move(kept);
}

Acad::ErrorStatus AcDbLinetypeTableRecord::setComments(const char* comments) {
    if (!beginModify())
        return Acad::eNotOpenForWrite;
    // A null comment is stored as an empty string.
    comments_ = comments != nullptr ? comments : "";
    return Acad::eOk;
}

// Signs only mark dash or gap, so lengths are summed as absolute values; for example, {0.5, -0.25}
// gives 0.75.
double AcDbLinetypeTableRecord::patternLength() const {
    double sum = 0;
    for (double d : dashes_)
        sum += d < 0 ? -d : d;
    return sum;
}

double AcDbLinetypeTableRecord::dashLengthAt(int index) const {
    // An index out of range gives 0.0 rather than an error.
    return index >= 0 && index < numDashes() ? dashes_[static_cast<std::size_t>(index)] : 0.0;
}

Acad::ErrorStatus AcDbLinetypeTableRecord::setNumDashes(int count) {
    // Counts run from 0 to 12.
    if (count < 0 || count > 12)
        return Acad::eInvalidInput;
    if (!beginModify())
        return Acad::eNotOpenForWrite;
    // Growing keeps the existing lengths and pads with 0.0; shrinking drops lengths from the end.
    dashes_.resize(static_cast<std::size_t>(count), 0.0);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLinetypeTableRecord::setDashLengthAt(int index, double length) {
    // The index must be below the current count, so setNumDashes has to be called first.
    if (index < 0 || index >= numDashes())
        return Acad::eInvalidIndex;
    if (!beginModify())
        return Acad::eNotOpenForWrite;
    dashes_[static_cast<std::size_t>(index)] = length;
    return Acad::eOk;
}

void AcDbLinetypeTableRecord::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbSymbolTableRecord::dxfOutFields(filer);
    filer->writeSubclass("AcDbLinetypeTableRecord");
    filer->writeString(3, comments_);
    filer->writeInt(72, 65);
    filer->writeInt(73, numDashes());
    // The total is derived from the dashes on each write and is not stored; the reader does not
    // take group 40 back.
    filer->writeReal(40, patternLength());
    for (double d : dashes_) {
        filer->writeReal(49, d);
        // Each dash length is followed by a 74 group of 0.
        filer->writeInt(74, 0);
    }
}

Acad::ErrorStatus AcDbLinetypeTableRecord::dxfInFields(const AcDbDxfFiler* filer) {
    // The base reader runs first here, so a failing base read returns before comments or dashes
    // change.
    Acad::ErrorStatus es = AcDbSymbolTableRecord::dxfInFields(filer);
    if (es != Acad::eOk)
        return es;
    if (const auto* c = filer->find(3))
        comments_ = c->text;
    bool any = false;
    std::vector<double> dashes;
    for (const auto& tag : filer->tags())
        if (tag.code == 49) {
            dashes.push_back(tag.real);
            any = true;
        }
    // Dashes are replaced only when at least one 49 group is present. The count then comes from
    // the number of 49 groups, not from group 73.
    if (any)
        dashes_ = dashes;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbTextStyleTableRecord::fileName(const char*& name) const {
    // The pointer points into fileName_ and stays valid only until the next setFileName.
    name = fileName_.c_str();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbTextStyleTableRecord::setFileName(const char* name) {
    if (!beginModify())
        return Acad::eNotOpenForWrite;
    fileName_ = name != nullptr ? name : "";
    return Acad::eOk;
}

Acad::ErrorStatus AcDbTextStyleTableRecord::setBigFontFileName(const char* name) {
    if (!beginModify())
        return Acad::eNotOpenForWrite;
    bigFont_ = name != nullptr ? name : "";
    return Acad::eOk;
}

Acad::ErrorStatus AcDbTextStyleTableRecord::setTextSize(double size) {
    // Zero is accepted. AcDbText::objectAppended treats a size that is not above zero as no fixed
    // height.
    if (size < 0)
        return Acad::eInvalidInput;
    if (!beginModify())
        return Acad::eNotOpenForWrite;
    textSize_ = size;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbTextStyleTableRecord::setXScale(double scale) {
    // The width factor must be strictly positive, which also refuses NaN.
    if (scale <= 0)
        return Acad::eInvalidInput;
    if (!beginModify())
        return Acad::eNotOpenForWrite;
    xScale_ = scale;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbTextStyleTableRecord::setObliquingAngle(double angle) {
    if (!beginModify())
        return Acad::eNotOpenForWrite;
    oblique_ = angle;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbTextStyleTableRecord::setPriorSize(double size) {
    if (!beginModify())
        return Acad::eNotOpenForWrite;
    priorSize_ = size;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbTextStyleTableRecord::setFont(const char* typeface, bool bold, bool italic, int charset,
                                                    int pitchAndFamily) {
    if (!beginModify())
        return Acad::eNotOpenForWrite;
    typeface_ = typeface != nullptr ? typeface : "";
    bold_ = bold;
    italic_ = italic;
    charset_ = charset;
    pitchAndFamily_ = pitchAndFamily;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbTextStyleTableRecord::font(char*& typeface, bool& bold, bool& italic, int& charset,
                                                 int& pitchAndFamily) const {
    // acutNewString hands the caller a fresh copy that the caller owns. The typeface, bold,
    // italic, charset and pitch fields are not written or read by the DXF code below.
    typeface = acutNewString(typeface_.c_str());
    bold = bold_;
    italic = italic_;
    charset = charset_;
    pitchAndFamily = pitchAndFamily_;
    return Acad::eOk;
}

void AcDbTextStyleTableRecord::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbSymbolTableRecord::dxfOutFields(filer);
    filer->writeSubclass("AcDbTextStyleTableRecord");
    filer->writeReal(40, textSize_);
    filer->writeReal(41, xScale_);
    filer->writeAngle(50, oblique_);
    // Group 71 is always written as 0.
    filer->writeInt(71, 0);
    filer->writeReal(42, priorSize_);
    filer->writeString(3, fileName_);
    filer->writeString(4, bigFont_);
}

Acad::ErrorStatus AcDbTextStyleTableRecord::dxfInFields(const AcDbDxfFiler* filer) {
    Acad::ErrorStatus es = AcDbSymbolTableRecord::dxfInFields(filer);
    if (es != Acad::eOk)
        return es;
    if (const auto* t = filer->find(40))
        textSize_ = t->real;
    if (const auto* t = filer->find(41))
        xScale_ = t->real > 0 ? t->real : 1.0;
    // angleOf converts the angle as written in the file into the stored unit.
    if (const auto* t = filer->find(50))
        oblique_ = filer->angleOf(*t);
    if (const auto* t = filer->find(42))
        priorSize_ = t->real;
    if (const auto* t = filer->find(3))
        fileName_ = t->text;
    if (const auto* t = filer->find(4))
        bigFont_ = t->text;
    return Acad::eOk;
}

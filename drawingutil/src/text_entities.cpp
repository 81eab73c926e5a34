/*
 * Creates a single-line text entity: it sets string, height, rotation and width factor, places it
 * by a justification code, gives it a text style named after the font when one is asked for, and
 * passes it to FinishCodedEntity with the code and layer. Justification codes map to the host's
 * horizontal and vertical modes through a fixed table.
 */
#include "drawingutil/text_entities.h"

#include <array>
#include <memory>

#include "platform/cad/db_database.h"
#include "platform/cad/db_symbol_records.h"
#include "platform/cad/db_symbol_table.h"
#include "platform/cad/db_text.h"
#include "platform/text/gbk.h"

#include "drawingutil/coded_entities.h"
#include "drawingutil/host_objects.h"
#include "drawingutil/layers.h"

using namespace drawingutil;

namespace {

// One justification code and the horizontal and vertical modes it stands for.
struct Justification {
    const char* code;
    AcDb::TextHorzMode horizontal;
    AcDb::TextVertMode vertical;
};

constexpr std::array<Justification, 10> kJustifications = {{
    {"M", AcDb::kTextMid, AcDb::kTextBase},
    {"TL", AcDb::kTextLeft, AcDb::kTextTop},
    {"TC", AcDb::kTextCenter, AcDb::kTextTop},
    {"TR", AcDb::kTextRight, AcDb::kTextTop},
    {"ML", AcDb::kTextLeft, AcDb::kTextVertMid},
    {"MR", AcDb::kTextRight, AcDb::kTextVertMid},
    {"BL", AcDb::kTextLeft, AcDb::kTextBottom},
    {"BC", AcDb::kTextCenter, AcDb::kTextBottom},
    {"BR", AcDb::kTextRight, AcDb::kTextBottom},
    {"R", AcDb::kTextRight, AcDb::kTextBottom},
}};

// Compares case-insensitively as GBK text and treats null as empty. "C" is known only when
// centreCode is set and is checked before the table; an unknown code gives null.
const Justification* FindJustification(const char* code, bool centreCode) {
    static constexpr Justification kCentre = {"C", AcDb::kTextCenter, AcDb::kTextBase};
    const char* text = TextOrEmpty(code);
    if (centreCode && platform::text::GbkEqualNoCase(text, kCentre.code))
        return &kCentre;
    for (const Justification& j : kJustifications) {
        if (platform::text::GbkEqualNoCase(text, j.code))
            return &j;
    }
    return nullptr;
}

// The text style named after the font, made when the drawing lacks it: font file "FONRS", the
// font as typeface, GB2312 character set. Reusing it keeps the style table from growing with
// every text. The null id when the host refuses the name.
AcDbObjectId FontStyle(AcDbDatabase* db, const char* fontName) {
    AcDbTextStyleTable* table = nullptr;
    // Without the table no style is made and the text keeps its default.
    if (db->getTextStyleTable(table, AcDb::kForWrite) != Acad::eOk)
        return {};
    AcDbObjectId id;
    // An existing style of this name is reused as it is, whatever font it holds.
    if (table->getAt(fontName, id) != Acad::eOk) {
        auto* record = new AcDbTextStyleTableRecord;
        if (record->setName(fontName) == Acad::eOk && record->setFileName("FONRS") == Acad::eOk &&
            record->setFont(fontName, false, false, 134, 49) == Acad::eOk && table->add(id, record) == Acad::eOk) {
            record->close();
        } else {
            delete record;
            id.setNull();
        }
    }
    table->close();
    return id;
}

}  // namespace

AcDbObjectId CreateText(const AcGePoint3d& position, const char* text, const char* justification, const char* code,
                        double height, const char* layer, double rotation, double widthFactor, const char* fontName,
                        const TextOptions& options) {
    // A non-positive width factor takes the option's default when that is positive, else 0.8.
    if (widthFactor <= 0)
        widthFactor = options.defaultWidthFactor > 0 ? options.defaultWidthFactor : 0.8;
    // Null or empty text, or a height that is not positive (NaN included), creates nothing and
    // gives the null id.
    if (text == nullptr || *text == '\0' || !(height > 0))
        return {};
    auto entity = std::make_unique<AcDbText>();
    entity->setTextString(text);
    entity->setHeight(height);
    entity->setRotation(rotation);
    // A known code places the text by its alignment point; an unknown code falls back to left on
    // the baseline at `position`.
    if (const Justification* j = FindJustification(justification, options.centreCode)) {
        entity->setHorizontalMode(j->horizontal);
        entity->setVerticalMode(j->vertical);
        entity->setAlignmentPoint(position);
    } else {
        entity->setHorizontalMode(AcDb::kTextLeft);
        entity->setVerticalMode(AcDb::kTextBase);
        entity->setPosition(position);
    }
    entity->setWidthFactor(widthFactor);
    if (fontName != nullptr && *fontName != '\0') {
        AcDbObjectId style = FontStyle(acdbHostApplicationServices()->workingDatabase(), fontName);
        // Without a style id the text keeps the drawing's default style.
        if (!style.isNull())
            entity->setTextStyle(style);
    }
    // Ownership passes on with release, and the result of FinishCodedEntity is returned as is.
    return FinishCodedEntity(entity.release(), code, layer, nullptr);
}

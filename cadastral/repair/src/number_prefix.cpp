/*
 * Removes the letter prefix from boundary-point labels. The command selects coded circles and
 * texts on JZP. It writes an empty string to item 1 of each point circle's MIRET data and cuts
 * each label down to the part after its last ASCII letter. Every success is counted.
 */
#include "cadastral/number_prefix.h"

#include "drawingutil/entity_types.h"
#include "drawingutil/entity_xdata.h"
#include "drawingutil/feature_codes.h"
#include "drawingutil/host_objects.h"
#include "drawingutil/progress_scope.h"
#include "drawingutil/selection_set.h"
#include "platform/cad/db_text.h"
#include "platform/cad/prompts.h"
#include "platform/cad/resbuf.h"
#include "platform/text/gbk.h"

namespace cadastral {

using drawingutil::Opened;

// Keeps what follows the last single-byte ASCII letter, stepping by GBK character length so that
// bytes inside two-byte characters are never taken for letters. "JZ12" gives "12", "A1B2" gives
// "2", and a text without letters stays whole.
void StripNumberPrefix(std::string_view text, std::string& out) {
    std::size_t start = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        // A length of 0 is raised to 1 so that the loop always advances.
        const std::size_t length = std::max<std::size_t>(platform::text::GbkCharLength(text, pos), 1);
        const auto c = static_cast<unsigned char>(text[pos]);
        if (length == 1 && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            start = pos + 1;
        pos += length;
    }
    out.assign(text.substr(std::min(start, text.size())));
}

namespace {

constexpr const char* kPointCode = "301000";
constexpr const char* kLabelCode = "301001";

// Boundary-point circles and their labels on "JZP", coded.
drawingutil::Chain PointFilter() {
    // The -3 group naming MIRET keeps only entities that carry that application's data.
    return drawingutil::Chain(acutBuildList(-4, "<or", -4, "<and", RTDXF0, "CIRCLE", 8, "JZP", -4, "and>", -4, "<and",
                                            RTDXF0, "TEXT", 8, "JZP", -4, "and>", -4, "or>", -3, 1001, "MIRET",
                                            RTNONE));
}

// False when the object is not a text or the new string cannot be set.
bool StripLabel(AcDbObjectId id) {
    Opened<AcDbObject> object(id, AcDb::kForWrite);
    AcDbText* text = AsEntityText(object.get());
    if (text == nullptr)
        return false;
    std::string stripped;
    StripNumberPrefix(text->textStringConst(), stripped);
    return text->setTextString(stripped.c_str()) == Acad::eOk;
}

}  // namespace

void DELETEJZDPRE() {
    drawingutil::SelectionSet selection;
    drawingutil::Chain filter = PointFilter();
    if (!filter || acedSSGet(nullptr, nullptr, nullptr, filter.get(), selection.Fill()) != RTNORM) {
        selection.Drop();
        acutPrintf("\n没有选中界址点或其注记");
        return;
    }
    const Adesk::Int32 length = selection.Length();
    int count = 0;
    {
        drawingutil::ProgressScope progress("删除界址点注记前缀...", static_cast<int>(length));
        std::string code;
        for (Adesk::Int32 i = 0; i < length; ++i) {
            progress.Step(static_cast<int>(i));
            ads_name entity;
            AcDbObjectId id;
            if (!selection.At(i, entity, id))
                continue;
            GetEntityCode(entity, code);
            // Point circles and labels are counted alike; other codes in the selection are passed
            // over.
            if (code == kPointCode) {
                if (WriteEntityXData(id, "MIRET", "", kXDataString, 1, false, false, false))
                    ++count;
            } else if (code == kLabelCode) {
                if (StripLabel(id))
                    ++count;
            }
        }
        selection.Free();
    }
    acutPrintf("\n删除界址点注记前缀　%d　个", count);
}

}  // namespace cadastral

/*
 * Reads the string of a text entity from its group 1 entry. Deletes the selected texts whose
 * string is empty once spaces are trimmed, showing progress and printing how many were erased.
 */
#include "cadastral/text_strings.h"

#include "cadastral/entity_selection.h"
#include "cadastral/settings.h"
#include "drawingutil/host_objects.h"
#include "drawingutil/progress_scope.h"
#include "platform/cad/ads_entity.h"
#include "platform/cad/prompts.h"
#include "platform/cad/selection.h"

namespace cadastral {

// Only the first group 1 entry counts. If that entry holds a null string, the result is still true
// with text left empty, so such an entity counts as empty. The result is false only when the
// entity has no group 1 entry.
bool GetEntityTextString(const ads_name entity, std::string& text) {
    text.clear();
    const drawingutil::Chain list(acdbEntGet(entity));
    for (const resbuf* item = list.get(); item != nullptr; item = item->rbnext) {
        if (item->restype != 1)
            continue;
        if (item->resval.rstring != nullptr)
            text = item->resval.rstring;
        return true;
    }
    return false;
}

int DeleteEmptyTexts() {
    ads_name texts;
    // Returns -1 when the selection fails, so a caller can tell that apart from zero texts erased.
    if (!SelectByFilter(texts, "text,", "", false))
        return -1;
    Adesk::Int32 length = 0;
    acedSSLength(texts, &length);
    drawingutil::ProgressScope progress("正在查找并删除空文字注记...", static_cast<int>(length));
    int erased = 0;
    std::string text;
    for (Adesk::Int32 i = 0; i < length; ++i) {
        progress.Step(static_cast<int>(i));
        ads_name entity;
        if (acedSSName(texts, i, entity) != RTNORM)
            continue;
        // A text whose string cannot be read is left alone: only texts known to be empty go.
        if (!GetEntityTextString(entity, text))
            continue;
        TrimSpaces(text);
        if (text.empty() && acdbEntDel(entity) == RTNORM)
            ++erased;
    }
    acedSSFree(texts);
    progress.End();
    acutPrintf("\n共删除空文字 %d 个", erased);
    return erased;
}

}  // namespace cadastral

/*
 * Sets an entity's colour index, and splits a palette index into its red, green and blue parts.
 */
#include "drawingutil/colors.h"

#include "platform/cad/color_palette.h"
#include "platform/cad/db_entity.h"

#include "drawingutil/host_objects.h"

using namespace drawingutil;

void SetEntityColorIndex(const ads_name entity, int colorIndex) {
    // The entity may take 0 to 256, while ColorIndexToRgb reads only 0 to 255.
    if (colorIndex < 0 || colorIndex > 256)
        return;
    Opened<AcDbEntity> object(entity, AcDb::kForWrite);
    if (object)
        object->setColorIndex(static_cast<Adesk::UInt16>(colorIndex), true);
}

long ColorIndexToRgb(int colorIndex, int& red, int& green, int& blue) {
    if (colorIndex < 0 || colorIndex > 255)
        return 0;
    std::uint32_t color = acedGetRGB(colorIndex);
    // The palette value holds red in the low byte, then green, then blue. The return is that
    // 24-bit value, or 0 with the outputs untouched for an index outside 0 to 255.
    red = static_cast<int>(color & 0xFF);
    green = static_cast<int>((color >> 8) & 0xFF);
    blue = static_cast<int>((color >> 16) & 0xFF);
    return static_cast<long>(color & 0xFFFFFF);
}

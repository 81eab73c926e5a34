/*
 * Gets the drawing scale denominator from the USERR1 system variable, asking the user when it is
 * unset or too small. A prompted value is then stored back and used to set LTSCALE.
 */
#include "drawingutil/drawing_scale.h"

#include "platform/cad/command_processor.h"
#include "platform/cad/prompts.h"
#include "platform/cad/system_variables.h"
#include "platform/text/format.h"

namespace {

constexpr double kDefaultScale = 500.0;
constexpr double kSmallestScale = 3.0;

}  // namespace

void GetDrawingScale(double& scale) {
    resbuf value{};
    // An unset or non-real USERR1 reads as 0, which is below the 3 minimum and so prompts.
    scale = acedGetVar("userr1", &value) == RTNORM && value.restype == RTREAL ? value.resval.rreal : 0.0;
    if (scale >= kSmallestScale)
        return;
    const std::string prompt = platform::text::Format("\n绘图比例尺 1:<%.f> ", kDefaultScale);
    while (scale < kSmallestScale) {
        ads_real answer = 0;
        // A cancelled or empty answer takes the 500 default, which ends the loop; typed values
        // under 3 ask again.
        scale = acedGetReal(prompt.c_str(), &answer) == RTNORM ? answer : kDefaultScale;
    }
    value.restype = RTREAL;
    value.resval.rreal = scale;
    acedSetVar("userr1", &value);
    // LTSCALE is the scale divided by 1000, so 1:500 gives 0.5.
    acedCommand(RTSTR, "LTSCALE", RTREAL, scale * 0.001, RTNONE);
}

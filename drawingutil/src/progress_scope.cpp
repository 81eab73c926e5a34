/*
 * Shows a status-bar progress meter while a label is given, moves it with Step only while shown,
 * and End restores the status bar once.
 */
#include "drawingutil/progress_scope.h"

#include "platform/cad/progress_meter.h"

namespace drawingutil {

ProgressScope::ProgressScope(const char* label, int range)
    : label_(label != nullptr ? label : ""), range_(range), labelled_(label != nullptr) {
    Reshow();
}

// False when the meter is not shown or the host rejects the position.
bool ProgressScope::Step(int position) { return shown_ && acedSetStatusBarProgressMeterPos(position) == 0; }

void ProgressScope::Reshow() {
    if (labelled_)
        shown_ = acedSetStatusBarProgressMeter(label_.c_str(), 0, range_) == 0;
}

void ProgressScope::End() {
    if (shown_)
        acedRestoreStatusBar();
    shown_ = false;
}

}  // namespace drawingutil

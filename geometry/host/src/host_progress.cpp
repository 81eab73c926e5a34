/*
 * Thin wrappers that pass progress calls to the host: show a status-bar meter running from 0 to
 * range, move it, restore the bar, and pump pending messages.
 */
#include "geometry_host/host_progress.h"

#include "drawingutil/message_pump.h"
#include "platform/cad/progress_meter.h"

namespace geometry {

void HostProgress::ShowProgressMeter(const char* label, int range) { acedSetStatusBarProgressMeter(label, 0, range); }

void HostProgress::SetProgressPosition(int position) { acedSetStatusBarProgressMeterPos(position); }

void HostProgress::RestoreStatusBar() { acedRestoreStatusBar(); }

void HostProgress::PumpMessages() { ::PumpMessages(); }

}  // namespace geometry

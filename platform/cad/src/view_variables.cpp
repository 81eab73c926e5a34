// The view's and the UCS's system variables, computed from the current view and the UCS of the
// working drawing. All are read-only, as on a host: the view changes through ZOOM and
// acedSetCurrentView. Points and directions of the view are given in the UCS, the UCS's own in
// the world's coordinates.
#include "display_frame.h"
#include "platform/cad/db_database.h"
#include "platform/cad/system_variables.h"
#include "platform/cad/view_state.h"

namespace platform::cad {
namespace {

VariableValue Point(short type, const AcGePoint3d& p) {
    VariableValue v;
    v.type = type;
    v.point[0] = p.x;
    v.point[1] = p.y;
    v.point[2] = type == RTPOINT ? 0 : p.z;
    return v;
}

VariableValue Point(const AcGeVector3d& v) { return Point(RT3DPOINT, AcGePoint3d(v.x, v.y, v.z)); }

VariableValue Short(int i) {
    VariableValue v;
    v.type = RTSHORT;
    v.integer = i;
    return v;
}

AcDbDatabase& Working() { return *acdbHostApplicationServices()->workingDatabase(); }

// The centre of the view: the display's centre point in the world, given in the UCS.
AcGePoint3d CentreInUcs() {
    const ViewState& view = ViewOf();
    const DisplayFrame frame(Working(), view);
    const AcGePoint2d centre = frame.DisplayToWorld(AcGePoint2d(view.center.x, view.center.y));
    return frame.WorldToUser(AcGePoint3d(centre.x, centre.y, view.center.z));
}

VariableValue Real(double r) {
    VariableValue v;
    v.type = RTREAL;
    v.real = r;
    return v;
}

// The initial value only fixes the type: reading the view at load would make a drawing.
void Computed(const char* name, short type, std::function<VariableValue()> get) {
    VariableDefinition d;
    d.name = name;
    d.initial.type = type;
    d.scope = VariableScope::Drawing;
    d.readOnly = true;
    d.get = std::move(get);
    RegisterSystemVariable(std::move(d));
}

// Drawing extents; a drawing without geometry reports the host's inverted empty box.
AcGePoint3d ExtentsCorner(bool upper) {
    AcDbExtents e = DrawingExtents();
    if (e.isEmpty())
        return upper ? AcGePoint3d(-1e20, -1e20, -1e20) : AcGePoint3d(1e20, 1e20, 1e20);
    return upper ? e.maxPoint() : e.minPoint();
}

[[maybe_unused]] const bool registered = [] {
    Computed("VIEWCTR", RT3DPOINT, [] { return Point(RT3DPOINT, CentreInUcs()); });
    Computed("VIEWSIZE", RTREAL, [] { return Real(ViewOf().height); });
    Computed("SCREENSIZE", RTPOINT, [] {
        auto& v = ViewOf();
        return Point(RTPOINT, AcGePoint3d(v.screenWidth, v.screenHeight, 0));
    });
    Computed("VIEWDIR", RT3DPOINT, [] {
        const ViewState& view = ViewOf();
        return Point(DisplayFrame(Working(), view).WorldToUser(view.direction));
    });
    Computed("TARGET", RT3DPOINT, [] {
        const ViewState& view = ViewOf();
        return Point(RT3DPOINT, DisplayFrame(Working(), view).WorldToUser(view.target));
    });
    Computed("VIEWTWIST", RTREAL, [] { return Real(ViewOf().twist); });
    Computed("LENSLENGTH", RTREAL, [] { return Real(ViewOf().lensLength); });
    Computed("FRONTZ", RTREAL, [] { return Real(ViewOf().frontZ); });
    Computed("BACKZ", RTREAL, [] { return Real(ViewOf().backZ); });
    Computed("VIEWMODE", RTSHORT, [] {
        VariableValue v;
        v.type = RTSHORT;
        v.integer = ViewOf().viewMode;
        return v;
    });
    Computed("WORLDUCS", RTSHORT, [] { return Short(IsWorldUcs(Working()) ? 1 : 0); });
    Computed("UCSORG", RT3DPOINT, [] { return Point(RT3DPOINT, Working().ucsOrigin()); });
    Computed("UCSXDIR", RT3DPOINT, [] { return Point(Working().ucsXDir()); });
    Computed("UCSYDIR", RT3DPOINT, [] { return Point(Working().ucsYDir()); });
    Computed("EXTMIN", RT3DPOINT, [] { return Point(RT3DPOINT, ExtentsCorner(false)); });
    Computed("EXTMAX", RT3DPOINT, [] { return Point(RT3DPOINT, ExtentsCorner(true)); });
    return true;
}();

}  // namespace
}  // namespace platform::cad

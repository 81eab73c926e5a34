// Coordinate system transformations between an entity's own system (ECS, from its normal by the
// arbitrary-axis rule), the world (WCS), the working drawing's user system (UCS) and the display
// system of its current view (DCS).
#pragma once

#include "platform/cad/resbuf.h"

// Each returns RTNORM, or RTERROR for a zero normal. disp true transforms a displacement.
int acdbEcs2Wcs(const ads_point p, ads_point q, const ads_point normal, bool disp);
int acdbWcs2Ecs(const ads_point p, ads_point q, const ads_point normal, bool disp);
int acdbUcs2Wcs(const ads_point p, ads_point q, bool disp);
int acdbWcs2Ucs(const ads_point p, ads_point q, bool disp);
int acdbEcs2Ucs(const ads_point p, ads_point q, const ads_point normal, bool disp);
int acdbUcs2Ecs(const ads_point p, ads_point q, const ads_point normal, bool disp);

// From one system to another, each named by a code (0 WCS, 1 UCS, 2 DCS, 3 the paper-space DCS,
// which here is taken only to and from the DCS) or by a normal (RT3DPOINT, an ECS). disp
// non-zero transforms a displacement. RTERROR for any other system.
int acedTrans(const ads_point pt, const resbuf* from, const resbuf* to, int disp, ads_point result);

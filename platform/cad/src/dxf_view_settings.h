// The drawing's user coordinate system and the active viewport's view as a drawing file holds
// them: the UCS in the header ($UCSORG, $UCSXDIR, $UCSYDIR), the view's twist (51, in degrees)
// and direction (16) in the first "*Active" record of the viewport table. The host takes both
// when it reads a drawing and writes what it holds then when it saves one; a drawing whose UCS is
// the world's and whose view is a plan view without twist is written as before.
#pragma once

#include <string>
#include <vector>

#include "dxf_kept_parts.h"
#include "platform/cad/dxf_tag.h"

class AcDbDatabase;
class AcDbObject;

namespace platform::cad {

struct ViewState;

// Sets the drawing's UCS from the header variables it was read with, which stay among the file's
// kept parts. The name of the variable at fault when its axes are not perpendicular (the drawing
// then keeps the world's UCS); empty otherwise.
std::string ApplyHeaderUcs(AcDbDatabase& database);

// The twist and direction of the view from the drawing's active viewport record; a drawing
// without one shows a plan view without twist.
void ApplyActiveViewport(const AcDbDatabase& database, ViewState& view);

// The header variables kept from the file with those of the UCS as the drawing holds it now: a
// kept one whose value changed is written anew, and a UCS other than the world's that the file
// did not have is added.
std::vector<DxfKeptPart> HeaderWithUcs(const AcDbDatabase& database);

// The groups of a viewport record (tags, as its dxfOutFields wrote them) with the active one's
// twist and direction those of the drawing's current view, where that changed since it was read.
void ShowViewInViewport(const AcDbDatabase& database, const AcDbObject& record, DxfTagList& tags);

// The groups the default active viewport of a drawing without viewport records takes for its
// current view: none for a plan view without twist.
DxfTagList DefaultViewportView(const AcDbDatabase& database);

}  // namespace platform::cad

// Writes a database as an ASCII DXF drawing of R2004 (AC1018) in the host's code page; a drawing
// read from R2013 or later whose solids keep their bodies in ACDSDATA goes in its own release.
#pragma once

#ifndef DERO_HOST_EXTRAS
#error "the host's own header: plug-ins build against the real host's interface"
#endif

#include <string>

class AcDbDatabase;

namespace platform::cad {

// The DXF text of the drawing: header, tables, blocks, entities and objects, with
// $DWGCODEPAGE ANSI_936, then the sections its file had that the host does not read. Text is
// written as the GBK it is held in (as UTF-8 from R2007 on).
std::string WriteDxf(const AcDbDatabase& db);

}  // namespace platform::cad

// A plug-in source as the plug-ins are compiled: the host's real interface builds, and each call
// planted below (one at a time, by PLANT) reaches an extra of our host or its stand-ins, which must
// not build. check_fence.py compiles it with a plug-in's own command.
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/cad/command_stack.h"
#include "platform/cad/db_2d_polyline.h"
#include "platform/cad/db_database.h"
#include "platform/cad/db_entity.h"
#include "platform/cad/db_object_id.h"
#include "platform/cad/db_symbol_records.h"
#include "platform/cad/db_symbol_table.h"
#include "platform/cad/db_xrecord.h"
#include "platform/cad/documents.h"
#include "platform/cad/file_search.h"
#include "platform/cad/prompts.h"
#include "platform/cad/resbuf.h"
#include "platform/cad/rx_dictionary.h"
#include "platform/dao/dao_exception.h"
#include "platform/dao/ole_variant.h"
#include "platform/ui/afx_string.h"
#include "platform/ui/afx_wnd.h"
#include "platform/ui/folder_browser.h"

#ifndef PLANT
#define PLANT 0
#endif

#if PLANT == 27  // a header of the host's own
#include "platform/cad/undo_journal.h"
#elif PLANT == 28  // a header of the Windows stand-in's own
#include "platform/win/path_mapping.h"
#endif

long Probe(AcDbObjectId id, AcDbEntity* entity, AcDbXrecord* record, AcDb2dPolyline* polyline, AcDbLayerTable* layers,
           AcDbLayerTableRecord* layer, const COleVariant& value, CWnd* window) {
    long sum = 0;
    // The real forms.
    char text[133] = "";
    sum += acedGetString(1, "\nName: ", text);
    char path[260] = "";
    sum += acedFindFile("acad.lin", path);
    char handle[17] = "";
    id.handle().getIntoAsciiBuffer(handle);
    AcDbExtents extents;
    if (entity->getGeomExtents(extents) == Acad::eOk && !(extents.minPoint().x > extents.maxPoint().x))
        ++sum;
    CString field(V_BSTRT(&value), static_cast<int>(SysStringByteLen(value.bstrVal)));
    sum += field.GetLength() + static_cast<long>(std::strtod(V_BSTRT(&value), nullptr));
    ads_name name = {0, 0};
    sum += name[0] + name[1];
    if (record->setFromRbChain(*acutBuildList(90, 0L, RTNONE)) == Acad::eOk)
        ++sum;
    AcDbLayerTableIterator* walk = nullptr;
    if (layers->newIterator(walk) == Acad::eOk)
        delete walk;
    sum += layer->color().colorIndex() + polyline->isClosed();
    CString caption;
    window->GetWindowText(caption);

    // The extras, one planted at a time.
#if PLANT == 1  // the host's own command-line writer
    platform::cad::PrintToCommandLine("x");
#elif PLANT == 2   // an object id's stub
    sum += id.stub() != nullptr;
#elif PLANT == 3   // CString from std::string
    CString fromString = CString(std::string("x"));
#elif PLANT == 4   // CString from std::string_view
    CString fromView = CString(std::string_view("x"));
#elif PLANT == 5   // AcDbExtents::isEmpty
    sum += extents.isEmpty();
#elif PLANT == 6   // AcDbXrecord::clearData
    record->clearData();
#elif PLANT == 7   // getIntoAsciiBuffer with a size
    id.handle().getIntoAsciiBuffer(handle, sizeof handle);
#elif PLANT == 8   // acedGetString with a size
    sum += acedGetString(1, "\nName: ", text, sizeof text);
#elif PLANT == 9   // acedFindFile with a size
    sum += acedFindFile("acad.lin", path, sizeof path);
#elif PLANT == 10  // COleVariant::TextLength
    sum += value.TextLength();
#elif PLANT == 11  // the variant's text as a narrow string without V_BSTRT
    sum += static_cast<long>(std::strtod(value.bstrVal, nullptr));
#elif PLANT == 12  // the stand-in's own name for DAO's 3265
    sum += kDaoItemNotFound;
#elif PLANT == 13  // the stand-in's own name for the folder browser's 0x3743
    sum += kFolderStatusId;
#elif PLANT == 14  // the host's sub-object walk
    entity->subObjectIds(*new AcDbObjectIdArray);
#elif PLANT == 15  // a 2D polyline's vertex list
    sum += static_cast<long>(polyline->vertices().size());
#elif PLANT == 16  // a table's record ids
    sum += layers->recordIds().length();
#elif PLANT == 17  // a layer record's colour index
    sum += layer->colorIndex();
#elif PLANT == 18  // the database's object table
    sum += static_cast<long>(id.database()->objects().Size());
#elif PLANT == 19  // the document manager's list of documents
    sum += static_cast<long>(acDocManager->documents().size());
#elif PLANT == 20  // the command stack's groups
    sum += static_cast<long>(acedRegCmds->groupNames().size());
#elif PLANT == 21  // why the last drawing file failed
    sum += static_cast<long>(platform::cad::LastDrawingFileError().size());
#elif PLANT == 22  // the host's support path
    platform::cad::SetSupportPath({});
#elif PLANT == 23  // an entity's linetype as std::string
    sum += static_cast<long>(entity->linetypeName().size());
#elif PLANT == 24  // the status's name
    sum += Acad::ErrorStatusName(Acad::eOk) != nullptr;
#elif PLANT == 25  // a window's text as UTF-16
    window->GetWindowText(*new std::u16string);
#elif PLANT == 26  // the engine's variant makers
    sum += COleVariant::Text("x").vt;
#endif
    return sum + text[0] + path[0] + handle[0];
}

/*
 * Reads an ASCII DXF text into a database. ReadDxf splits the text into groups and hands them to a
 * Reader. Run then makes every record's object, and after that fills the tables, blocks, entities
 * and objects in a fixed order, closing what it opened. A failure is thrown as an exception;
 * ReadDxf catches it, calls CloseAll and returns false with the message in error.
 */
#include "platform/cad/dxf_reader.h"

#include <string>
#include <vector>

#include "dxf_reader_state.h"
#include "dxf_view_settings.h"

namespace platform::cad::dxf_read {

void Reader::Run() {
    ParseDxfLayout(g_, layout_);
    SpentAll();
    if (!layout_.sawEof)
        Fail(g_.empty() ? 0 : DxfLineOf(g_, g_.back()), "the file ends before its EOF marker (cut short?)");
    SetUpText();
    // Every record's object is made with its handle before any is filled, so a record can refer to
    // one that comes later in the file.
    CreateObjects();
    SpentAll();
    EnsureRoots();
    FillTables();
    SpentAll();
    FillBlocks();
    EnsureDefaults();
    // The tables are closed before the entities are filled, because adding a layer that an entity
    // names but the file lacks needs them closed.
    CloseTables();
    FillEntities();
    SpentAll();
    GiveEveryEntityALayer();
    FillObjects();
    LeaveOutLayoutsWithoutRecords();
    ApplyCommonParts();
    SpentAll();
    ApplyHeader();
    KeepFileParts();
    for (auto& r : records_)
        if (r.object != nullptr && r.object->isWriteEnabled())
            r.object->close();
    for (AcDbObject* o : extraOpen_)
        if (o->isWriteEnabled())
            o->close();
    db_.setRootIds(blockTable_, layerTable_, linetypeTable_, styleTable_, appTable_, nod_);
    db_.setKeptTableIds(viewportTable_, dimStyleTable_, viewTable_, ucsTable_);
    ApplyCurrentSettings();
    // ApplyHeaderUcs returns the name of the header variable it refused; the note takes that
    // variable's line, or 0 when the header lacks it.
    if (const std::string bad = ApplyHeaderUcs(db_); !bad.empty()) {
        auto at = layout_.header.find(bad);
        Note(at != layout_.header.end() ? DxfLineOf(g_, g_[at->second]) : 0,
             "the UCS is not used: its axes do not stand square (" + bad + "); the world's is kept");
    }
}

// On failure the objects made so far are closed, so that the database can be dropped.
void Reader::CloseAll() {
    for (auto& r : records_)
        if (r.object != nullptr && r.object->isWriteEnabled() && r.object->isDatabaseResident())
            r.object->close();
    for (AcDbObject* o : extraOpen_)
        if (o->isWriteEnabled())
            o->close();
    // Clearing the lists means a second call finds nothing left to close.
    records_.clear();
    extraOpen_.clear();
}

}  // namespace platform::cad::dxf_read

namespace platform::cad {

bool ReadDxf(std::string_view text, AcDbDatabase& db, std::string& error, std::vector<std::string>* notes,
             const DxfTextSpent& spent) {
    if (text.substr(0, 18) == "AutoCAD Binary DXF") {
        error = "line 1: binary DXF files are not read; save the drawing as ASCII DXF";
        return false;
    }
    DxfGroupText groupText(text);
    std::vector<DxfGroup> groups;
    if (!SplitDxfGroups(text, groups, error))
        return false;
    // The bare tables the database was made with give way to the file's.
    {
        ObjectTable empty(&db);
        db.objects().Absorb(empty);
    }
    // When the caller passes no notes vector, notes go into this local one and are dropped.
    std::vector<std::string> unread;
    dxf_read::Reader reader(db, std::move(groups), notes != nullptr ? *notes : unread, spent);
    try {
        reader.Run();
    } catch (const DxfFailure& failure) {
        reader.CloseAll();
        error = failure.message;
        return false;
    } catch (const std::exception& e) {
        reader.CloseAll();
        error = std::string("the drawing cannot be read: ") + e.what();
        return false;
    }
    return true;
}

}  // namespace platform::cad

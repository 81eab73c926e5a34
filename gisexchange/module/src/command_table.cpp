/*
 * Registers the module's six commands under one group when the host loads it, then reads its
 * configuration tables, and removes that group again on unload. kCommands pairs each global name
 * with a guarded handler, and kTable adds the shared group and flags to them once at static
 * initialisation. LoadConfiguration adds kTable before reading any table, and RemoveCommandGroups
 * takes out the same group through kGroups.
 */
#include "gisexchange/command_table.h"

#include "gisexchange/batch_import.h"
#include "gisexchange/config_tables.h"
#include "gisexchange/exchange_table.h"
#include "gisexchange/geoport_command.h"
#include "gisexchange/import_tidy.h"
#include "gisexchange/module_resources.h"
#include "gisexchange/save_commands.h"
#include "platform/cad/prompts.h"
#include "platform/cad/rx_dictionary.h"
#include "platform/ui/afx_wnd.h"

namespace gisexchange {
namespace {

// In the order of registration, each guarded: nothing a command throws reaches the host.
constexpr std::array<drawingutil::NamedHandler, kCommandCount> kCommands = {{
    {"GEOPORT", drawingutil::GuardedCommand<GeoportCommand>},
    {"MAPGISSAVE", drawingutil::GuardedCommand<MapGisSave>},
    {"TESTG", drawingutil::GuardedCommand<ElevationLabelsCommand>},
    {"MAPGISSAVET", drawingutil::GuardedCommand<MapGisSaveT>},
    {"GEOPORTX", drawingutil::GuardedCommand<BatchImportCommand>},
    {"MAPGISSAVEX", drawingutil::GuardedCommand<MapGisSaveX>},
}};

// Built once at static initialisation in the order of kCommands, so registration and
// CommandTable() see the same entries.
const std::array<drawingutil::CommandEntry, kCommandCount> kTable =
    drawingutil::MakeCommandEntries(kCommandGroup, kCommandFlags, kCommands);

// One group holds every command of kTable, so removing this one name takes them all out.
constexpr std::array<const char*, 1> kGroups = {kCommandGroup};

}  // namespace

const std::array<drawingutil::CommandEntry, kCommandCount>& CommandTable() { return kTable; }

Acad::ErrorStatus AddCommand(const char* group, const char* globalName, const char* localName, int flags,
                             AcRxFunctionPtr handler, int resourceId) {
    // The module's own resource handle goes with the call, so resourceId is looked up in the
    // module's resources and not in the host's.
    return drawingutil::AddCommand(group, globalName, localName, flags, handler, ModuleResources(), resourceId);
}

void LoadConfiguration() {
    drawingutil::AddCommands(kTable);
    LoadWorkTable();
    // Each table stands alone: a missing or faulty file leaves only its own table empty.
    LoadTemplateData();
    LoadTextStyleTable();
    LoadColorTable();
    LoadExchangeTable();
    // Only kNotFound shows a box; the tables read above stay loaded whatever the index load
    // returns.
    if (LoadIndexTable() == IndexLoad::kNotFound)
        AfxMessageBox("未找到配置文件Index.ini");
}

void RemoveCommandGroups() { drawingutil::RemoveCommandGroups(kGroups); }

}  // namespace gisexchange

/*
 * Registers the module's 33 commands, each under its global name and wrapped in GuardedCommand,
 * and removes them again with both the current and the older command group. RegisterCommands first
 * adds the whole table, then loads the configuration tables, starts COM on the calling thread and
 * sets the main window's caption; RemoveCommandGroups undoes the registration and makes the
 * matching CoUninitialize call. The two must be called as a pair, once each, for COM's count to
 * return to zero. AddCommand lets single commands be added with a local name taken from a string
 * resource of the module.
 */
#include "cadastral/command_table.h"

#include "cadastral/annotation_coder.h"
#include "cadastral/boundary_numbering.h"
#include "cadastral/config_tables.h"
#include "cadastral/data_repair.h"
#include "cadastral/edge_lengths.h"
#include "cadastral/exchange_package.h"
#include "cadastral/gap_checks.h"
#include "cadastral/house_annotation_conversion.h"
#include "cadastral/house_closure_check.h"
#include "cadastral/merge_commands.h"
#include "cadastral/min_gap_dialog.h"
#include "cadastral/module_resources.h"
#include "cadastral/number_prefix.h"
#include "cadastral/overlap_checks.h"
#include "cadastral/parcel_integrity.h"
#include "cadastral/precision_corrector.h"
#include "cadastral/repeated_vertices.h"
#include "cadastral/xdata_items.h"
#include "platform/cad/main_frame.h"
#include "platform/cad/prompts.h"
#include "platform/cad/rx_dictionary.h"
#include "platform/ui/window_api.h"
#include "platform/win/com.h"

namespace cadastral {
namespace {

// In the order of registration.
// clang-format off
constexpr std::array<drawingutil::NamedHandler, kCommandCount> kCommands = {{
    {"ADDCODEQZ", drawingutil::GuardedCommand<ADDCODEQZ>},
    {"PELGARDBF", drawingutil::GuardedCommand<PELGARDBF>},
    {"CHECKSINGLEZD", drawingutil::GuardedCommand<CHECKSINGLEZD>},
    {"CONVERTFWZJ_QZ", drawingutil::GuardedCommand<CONVERTFWZJ_QZ>},
    {"DELELELASTSAMEPT", drawingutil::GuardedCommand<DELELELASTSAMEPT>},
    {"PELGARZDZJ", drawingutil::GuardedCommand<PELGARZDZJ>},
    {"RESETPRECISION", drawingutil::GuardedCommand<RESETPRECISION>},
    {"DELETEJZDPRE", drawingutil::GuardedCommand<DELETEJZDPRE>},
    {"SS_EXPORT_SHP", drawingutil::GuardedCommand<SS_EXPORT_SHP>},
    {"FENSHUXIAN", drawingutil::GuardedCommand<FENSHUXIAN>},
    {"CheckFWClosed", drawingutil::GuardedCommand<CheckFWClosed>},
    {"CheckFW_Intersect_ZD", drawingutil::GuardedCommand<CheckFW_Intersect_ZD>},
    {"AddZJLX", drawingutil::GuardedCommand<AddZJLX>},
    {"TopoTest", drawingutil::GuardedCommand<TopoTest>},
    {"PurgeData", drawingutil::GuardedCommand<PurgeData>},
    {"FW_Intersect_FW", drawingutil::GuardedCommand<FW_Intersect_FW>},
    {"TB_Intersect_TB", drawingutil::GuardedCommand<TB_Intersect_TB>},
    {"GetMaxJZDH", drawingutil::GuardedCommand<GetMaxJZDH>},
    {"CombineTB", drawingutil::GuardedCommand<CombineTB>},
    {"CombineZD", drawingutil::GuardedCommand<CombineZD>},
    {"CheckZDKongXi", drawingutil::GuardedCommand<CheckZDKongXi>},
    {"CheckTBKongXi", drawingutil::GuardedCommand<CheckTBKongXi>},
    {"CheckKongXi", drawingutil::GuardedCommand<CheckKongXi>},
    {"CombinePoly", drawingutil::GuardedCommand<CombinePoly>},
    {"Combinetbxzq", drawingutil::GuardedCommand<Combinetbxzq>},
    {"FindIllegalTBs", drawingutil::GuardedCommand<FindIllegalTBs>},
    {"SelEnts", drawingutil::GuardedCommand<SelEnts>},
    {"setmindist", drawingutil::GuardedCommand<SetMinDistCommand>},
    {"drawzdlen", drawingutil::GuardedCommand<drawzdlen>},
    {"testqzj", drawingutil::GuardedCommand<testqzj>},
    {"CheckParcelVertex", drawingutil::GuardedCommand<CheckParcelVertex>},
    {"CheckJzxAndGd", drawingutil::GuardedCommand<CheckJzxAndGd>},
    {"ArrangeGDDM", drawingutil::GuardedCommand<ArrangeGDDM>},
}};
// clang-format on

const std::array<drawingutil::CommandEntry, kCommandCount> kTable =
    drawingutil::MakeCommandEntries(kCommandGroup, kCommandFlags, kCommands);

// Both groups are removed on unload, so commands still registered under the older group name do
// not outlive the module.
constexpr std::array<const char*, 2> kGroups = {kCommandGroup, kOldCommandGroup};

}  // namespace

// The table is built during static initialisation and lives for the whole program, so the
// reference stays valid.
const std::array<drawingutil::CommandEntry, kCommandCount>& CommandTable() { return kTable; }

// When resourceId names a string resource of the module, that string becomes the local name
// instead of localName, as the entry routine test shows with id 7001.
Acad::ErrorStatus AddCommand(const char* group, const char* globalName, const char* localName, int flags,
                             AcRxFunctionPtr handler, int resourceId) {
    return drawingutil::AddCommand(group, globalName, localName, flags, handler, ModuleResources(), resourceId);
}

void RegisterCommands() {
    // A name already taken by another registration keeps its first owner and flags, and the
    // remaining commands are still added.
    drawingutil::AddCommands(kTable);
    // Loaded after the commands, so FindCodeRecord has the support file's records once
    // registration returns.
    LoadConfigTables();
    // The relation-table export of the exchange package uses COM on this thread while loaded.
    CoInitialize(nullptr);
    // Without a main window there is no caption to set, and the step is skipped.
    if (HWND frame = adsw_acadMainWnd())
        SetWindowTextA(frame, kEditionTitle);
}

void RemoveCommandGroups() {
    drawingutil::RemoveCommandGroups(kGroups);
    // Pairs with the CoInitialize in RegisterCommands; the entry routine test expects the
    // initialisation count back at 0.
    CoUninitialize();
}

}  // namespace cadastral

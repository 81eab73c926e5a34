/*
 * Bundles the load and unload handlers with an empty Lisp function list into the single constant
 * entry through which every host message is answered.
 */
#include "gisexchange/module_entry.h"

#include "platform/cad/rx_dictionary.h"

#include "gisexchange/command_table.h"

namespace gisexchange {
namespace {

std::span<const drawingutil::LispFunctionEntry> NoLispFunctions() { return {}; }

}  // namespace

const drawingutil::ModuleEntry& ModuleEntry() {
    static constexpr drawingutil::ModuleEntry entry = {LoadConfiguration, RemoveCommandGroups, NoLispFunctions};
    return entry;
}

}  // namespace gisexchange

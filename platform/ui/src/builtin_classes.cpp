// Registration of the built-in window classes.
#include <mutex>

#include "control_procs.h"
#include "platform/ui/dialog_manager.h"
#include "window_system.h"

namespace platform::ui::detail {

// call_once makes the registration happen once per process, even when several threads call this at
// the same time. Later calls return at once.
void RegisterBuiltinClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        // CS_DBLCLKS is given to the classes that should receive double-click messages. Static,
        // up-down, progress and tooltip are registered without it.
        RegisterClassProc("Button", ButtonProc, CS_DBLCLKS);
        RegisterClassProc("Static", StaticProc);
        RegisterClassProc("Edit", EditProc, CS_DBLCLKS);
        // Both rich edit class names share one procedure.
        RegisterClassProc("RICHEDIT", RichEditProc, CS_DBLCLKS);
        RegisterClassProc("RichEdit20A", RichEditProc, CS_DBLCLKS);
        RegisterClassProc("ListBox", ListBoxProc, CS_DBLCLKS);
        RegisterClassProc("ComboBox", ComboBoxProc, CS_DBLCLKS);
        RegisterClassProc("SysTabControl32", TabControlProc, CS_DBLCLKS);
        RegisterClassProc("SysListView32", ListViewProc, CS_DBLCLKS);
        RegisterClassProc("SysHeader32", HeaderProc, CS_DBLCLKS);
        RegisterClassProc("SysTreeView32", TreeViewProc, CS_DBLCLKS);
        RegisterClassProc("msctls_updown32", UpDownProc);
        RegisterClassProc("msctls_progress32", ProgressProc);
        RegisterClassProc("tooltips_class32", ToolTipProc);
        RegisterClassProc(kDialogClass, DialogWindowProc, CS_DBLCLKS);
    });
}

}  // namespace platform::ui::detail

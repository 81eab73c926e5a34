// The names the system headers (windows.h, afxres.h, commctrl.h ...) give a resource script.
#include <cctype>

#include "platform/ui/common_controls.h"
#include "platform/ui/messages.h"
#include "platform/ui/resources.h"
#include "resource_tokens.h"

namespace platform::ui::detail {

// The map is built on the first call; static local initialisation is thread-safe in C++11. Its
// values come from the platform's own headers, so a script and the C++ code see the same numbers
// for each name.
const std::map<std::string, long long>& BuiltinNames() {
    // Each macro entry uses the stringized name as the key and the macro's value, widened to long
    // long, as the value. IDC_STATIC is given directly as -1.
    static const std::map<std::string, long long> names = {
#define DERO_NAME(n) {#n, static_cast<long long>(n)}
        DERO_NAME(IDOK),
        DERO_NAME(IDCANCEL),
        DERO_NAME(IDABORT),
        DERO_NAME(IDRETRY),
        DERO_NAME(IDIGNORE),
        DERO_NAME(IDYES),
        DERO_NAME(IDNO),
        DERO_NAME(IDCLOSE),
        DERO_NAME(IDHELP),
        {"IDC_STATIC", -1},
        DERO_NAME(WS_OVERLAPPED),
        DERO_NAME(WS_POPUP),
        DERO_NAME(WS_CHILD),
        DERO_NAME(WS_MINIMIZE),
        DERO_NAME(WS_VISIBLE),
        DERO_NAME(WS_DISABLED),
        DERO_NAME(WS_CLIPSIBLINGS),
        DERO_NAME(WS_CLIPCHILDREN),
        DERO_NAME(WS_MAXIMIZE),
        DERO_NAME(WS_CAPTION),
        DERO_NAME(WS_BORDER),
        DERO_NAME(WS_DLGFRAME),
        DERO_NAME(WS_VSCROLL),
        DERO_NAME(WS_HSCROLL),
        DERO_NAME(WS_SYSMENU),
        DERO_NAME(WS_THICKFRAME),
        DERO_NAME(WS_GROUP),
        DERO_NAME(WS_TABSTOP),
        DERO_NAME(WS_OVERLAPPEDWINDOW),
        DERO_NAME(WS_EX_CLIENTEDGE),
        DERO_NAME(WS_EX_STATICEDGE),
        DERO_NAME(WS_EX_TOOLWINDOW),
        DERO_NAME(WS_EX_TOPMOST),
        DERO_NAME(WS_EX_TRANSPARENT),
        DERO_NAME(DS_MODALFRAME),
        DERO_NAME(DS_SETFONT),
        DERO_NAME(DS_CENTER),
        DERO_NAME(DS_CONTROL),
        DERO_NAME(SS_LEFT),
        DERO_NAME(SS_CENTER),
        DERO_NAME(SS_RIGHT),
        DERO_NAME(SS_ICON),
        DERO_NAME(SS_BITMAP),
        DERO_NAME(SS_NOTIFY),
        DERO_NAME(BS_PUSHBUTTON),
        DERO_NAME(BS_DEFPUSHBUTTON),
        DERO_NAME(BS_CHECKBOX),
        DERO_NAME(BS_AUTOCHECKBOX),
        DERO_NAME(BS_RADIOBUTTON),
        DERO_NAME(BS_3STATE),
        DERO_NAME(BS_AUTO3STATE),
        DERO_NAME(BS_GROUPBOX),
        DERO_NAME(BS_AUTORADIOBUTTON),
        DERO_NAME(BS_OWNERDRAW),
        DERO_NAME(BS_ICON),
        DERO_NAME(BS_FLAT),
        DERO_NAME(ES_LEFT),
        DERO_NAME(ES_CENTER),
        DERO_NAME(ES_RIGHT),
        DERO_NAME(ES_MULTILINE),
        DERO_NAME(ES_UPPERCASE),
        DERO_NAME(ES_LOWERCASE),
        DERO_NAME(ES_PASSWORD),
        DERO_NAME(ES_AUTOVSCROLL),
        DERO_NAME(ES_AUTOHSCROLL),
        DERO_NAME(ES_NOHIDESEL),
        DERO_NAME(ES_READONLY),
        DERO_NAME(ES_WANTRETURN),
        DERO_NAME(ES_NUMBER),
        DERO_NAME(LBS_NOTIFY),
        DERO_NAME(LBS_SORT),
        DERO_NAME(CBS_SIMPLE),
        DERO_NAME(CBS_DROPDOWN),
        DERO_NAME(CBS_DROPDOWNLIST),
        DERO_NAME(CBS_AUTOHSCROLL),
        DERO_NAME(CBS_SORT),
        DERO_NAME(CBS_DISABLENOSCROLL),
        DERO_NAME(LVS_ICON),
        DERO_NAME(LVS_REPORT),
        DERO_NAME(LVS_SMALLICON),
        DERO_NAME(LVS_LIST),
        DERO_NAME(LVS_SINGLESEL),
        DERO_NAME(LVS_SHOWSELALWAYS),
        DERO_NAME(LVS_EDITLABELS),
        DERO_NAME(LVS_OWNERDRAWFIXED),
        DERO_NAME(TVS_HASBUTTONS),
        DERO_NAME(TVS_HASLINES),
        DERO_NAME(TVS_LINESATROOT),
        DERO_NAME(TVS_CHECKBOXES),
        DERO_NAME(TCS_BOTTOM),
        DERO_NAME(TCS_MULTILINE),
        DERO_NAME(TCS_SCROLLOPPOSITE),
        DERO_NAME(UDS_WRAP),
        DERO_NAME(UDS_SETBUDDYINT),
        DERO_NAME(UDS_ALIGNRIGHT),
        DERO_NAME(UDS_AUTOBUDDY),
        DERO_NAME(UDS_ARROWKEYS),
#undef DERO_NAME
    };
    // Lookups by a script's names go through this map; a name absent from it is not known from the
    // system headers here.
    return names;
}

// The name is taken by value so the function can lowercase its own copy.
bool IsSystemHeader(std::string name) {
    // The comparison ignores case, so "Windows.H" matches. Only the exact bare name matches, so
    // "sys/windows.h" does not.
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Exactly these six headers are treated as system headers.
    return name == "windows.h" || name == "afxres.h" || name == "winres.h" || name == "commctrl.h" ||
           name == "richedit.h" || name == "winresrc.h";
}

}  // namespace platform::ui::detail

// SETVAR typed as a command: the variable's name, then its new value in the variable's own type;
// Enter keeps the value. A read-only variable is shown with its value.
#include <cstdlib>

#include "builtin_input.h"
#include "platform/cad/command_processor.h"
#include "platform/cad/prompts.h"
#include "platform/cad/system_variables.h"
#include "platform/text/format.h"
#include "platform/text/gbk.h"
#include "variable_access.h"

namespace platform::cad {
namespace {

// Reads the variable first, so its type picks both the display format and the parser for the new
// value. Reals and integers are parsed, strings are taken as typed, and points are shown but
// cannot be set.
int Setvar() {
    const PromptReply name = ReadReply("\n输入变量名: ");
    if (name.cancel)
        return RTCAN;
    resbuf current{};
    if (name.text.empty() || acedGetVar(name.text.c_str(), &current) != RTNORM) {
        PrintToCommandLine("\n未知变量名。");
        return RTERROR;
    }
    std::string shown;
    if (current.restype == RTSTR) {
        // The text is copied before the host's buffer is freed; current.resval.rstring is not read
        // after this branch.
        shown = current.resval.rstring != nullptr ? current.resval.rstring : "";
        std::free(current.resval.rstring);
    } else if (current.restype == RTREAL) {
        // Reals show four decimals, so 0.5 appears as "0.5000" and that becomes the default in the
        // value prompt.
        shown = text::Format("%.4f", current.resval.rreal);
    } else if (current.restype == RTSHORT) {
        shown = text::Format("%d", current.resval.rint);
    } else if (current.restype == RTLONG) {
        shown = text::Format("%ld", static_cast<long>(current.resval.rlong));
    } else if (current.restype == RT3DPOINT || current.restype == RTPOINT) {
        shown = text::Format("%.4f,%.4f", current.resval.rpoint[0], current.resval.rpoint[1]);
        if (current.restype == RT3DPOINT)
            shown += text::Format(",%.4f", current.resval.rpoint[2]);
    }
    // A value the host keeps for itself (of the view, of the UCS) is shown, not asked for.
    if (IsReadOnlyVariable(name.text)) {
        PrintToCommandLine(text::Format("\n%s = %s (只读)", text::GbkToUpper(name.text).c_str(), shown.c_str()));
        return RTNORM;
    }
    const PromptReply value = ReadReply(text::Format("\n输入 %s 的新值 <%s>: ", name.text.c_str(), shown.c_str()));
    if (value.cancel)
        return RTCAN;
    // Enter keeps the value of every non-string variable; for a string variable an empty reply
    // goes on and sets the empty string.
    if (value.text.empty() && current.restype != RTSTR)
        return RTNORM;
    resbuf set{};
    set.restype = current.restype;
    // set.resval.rstring points into this local copy, so text must outlive the acedSetVar call
    // below.
    std::string text = value.text;
    bool parsed = true;
    if (current.restype == RTSTR) {
        set.resval.rstring = text.data();
    } else if (current.restype == RTREAL) {
        parsed = ParseReal(text, set.resval.rreal);
    } else if (current.restype == RTSHORT || current.restype == RTLONG) {
        int number = 0;
        parsed = ParseInt(text, number);
        // A short variable receives the parsed int narrowed by the cast; a long one takes it
        // unchanged.
        if (current.restype == RTSHORT)
            set.resval.rint = static_cast<short>(number);
        else
            set.resval.rlong = number;
    } else {
        // Point variables and any other type end here and get the error message below.
        parsed = false;
    }
    // A parse failure and a value the host rejects print the same message, quoting the typed text.
    if (!parsed || acedSetVar(name.text.c_str(), &set) != RTNORM) {
        PrintToCommandLine(text::Format("\n%s 不能取值 %s。", name.text.c_str(), text.c_str()));
        return RTERROR;
    }
    return RTNORM;
}

[[maybe_unused]] const bool registered = [] {
    RegisterBuiltinCommand("SETVAR", Setvar);
    return true;
}();

}  // namespace
}  // namespace platform::cad

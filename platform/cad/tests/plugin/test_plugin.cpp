// A plug-in of the host for its own tests, built as two modules. A registers its commands and,
// per drawing, the LISP function "rt_sum"; B's command calls that function through the host.
// Each module writes the messages it hears into the transcript.
#include "platform/cad/command_processor.h"
#include "platform/cad/command_stack.h"
#include "platform/cad/documents.h"
#include "platform/cad/host_exit.h"
#include "platform/cad/lisp_functions.h"
#include "platform/cad/main_frame.h"
#include "platform/cad/prompts.h"
#include "platform/cad/rx_dictionary.h"
#include "platform/cad/rx_dynamic_linker.h"
#include "platform/cad/system_variables.h"
#include "platform/text/format.h"
#include "platform/ui/answer_source.h"
#include "platform/ui/window_api.h"

#if defined(TEST_PLUGIN_A)
// Both modules are built from this file; the macros set the prefix of transcript lines and the
// command group that kUnloadAppMsg removes.
#define PLUGIN "A"
#define GROUP "RTTEST_A"
#else
#define PLUGIN "B"
#define GROUP "RTTEST_B"
#endif

namespace {

// Every entry-point message is logged here first, so the transcript shows which module heard which
// message, and in what order.
void Log(const std::string& what) { platform::ui::AppendTranscript(PLUGIN ": " + what); }

#if defined(TEST_PLUGIN_A)
void Hello() { acutPrintf("\nhello from %s", PLUGIN); }

// Enter with no value gives RTNONE and takes the shown default of 500; a cancel prints its note
// and returns before the scale line.
void AskScale() {
    ads_real scale = 0;
    int rc = acedGetReal("\nScale <500>: ", &scale);
    if (rc == RTNONE)
        scale = 500;
    if (rc == RTCAN) {
        acutPrintf("\nscale cancelled");
        return;
    }
    acutPrintf("\nscale %g", scale);
}

// Runs three commands from inside a command: RTA_ASK answered by the argument 250.0, a built-in,
// and a name no group defines. Each result code is printed so nesting and failure both show on the
// command line.
void Nest() {
    int rc = acedCommand(RTSTR, "RTA_ASK", RTREAL, 250.0, RTNONE);
    acutPrintf("\nnested ask: %d", rc);
    rc = acedCommand(RTSTR, "Regen", RTNONE);
    acutPrintf("\nnested regen: %d", rc);
    rc = acedCommand(RTSTR, "NO_SUCH_COMMAND", RTNONE);
    acutPrintf("\nnested unknown: %d", rc);
}

// Where the view stands, as the host's variable gives it.
void View() {
    // Zero-initialised, and the point is read only when the host answers RTNORM.
    resbuf centre{};
    if (acedGetVar("VIEWCTR", &centre) == RTNORM)
        acutPrintf("\nview centre %.3f,%.3f", centre.resval.rpoint[0], centre.resval.rpoint[1]);
}

// Adds a command to a group it never removes, so that the host has something to take back.
void Leak() { acedRegCmds->addCommand("RTLEAK", "RTLEAK_CMD", "RTLEAK_CMD", ACRX_CMD_MODAL, Hello); }

// Asks the host to exit with code 3, then prompts once more and prints that prompt's result code,
// showing what input calls give once exit has been asked for.
void Quit() {
    platform::cad::ExitHost(3);
    ads_real ignored = 0;
    acutPrintf("\nafter exit: %d", acedGetReal("\nNever asked: ", &ignored));
}

void Box() {
    acedAlert("注意: 100%");
    // The host's main window owns the box, and the code of the chosen button is printed.
    int button = MessageBoxA(adsw_acadMainWnd(), "保存修改吗?", "Dero", MB_YESNO);
    acutPrintf("\nbox gave %d", button);
}

// Says which drawings become active, as the product's reactors watch them.
struct ActivationLog : AcApDocManagerReactor {
    // The prefix is fixed text, not PLUGIN, so these lines are told apart from the entry point's
    // messages.
    void documentActivated(AcApDocument* doc) override {
        platform::ui::AppendTranscript(std::string("A reactor: activated ") + doc->docTitle());
    }
} g_activations;

// A dock bar with one line of text, made on first use and shown again afterwards.
CDockControlBar* g_bar = nullptr;

// The first call creates the bar, docks it at the bottom and keeps it in g_bar; later calls only
// show it again, so repeated RTA_BAR never makes a second bar.
void ShowBar() {
    CFrameWnd* frame = acedGetAcadFrame();
    if (g_bar != nullptr) {
        frame->ShowControlBar(g_bar, TRUE);
        return;
    }
    g_bar = new CDockControlBar;
    g_bar->Create(AfxRegisterWndClass(CS_DBLCLKS), "测试窗", WS_CHILD | WS_VISIBLE, CRect(0, 0, 250, 200), frame, 0);
    // The static text is a child window of the bar, so destroying the bar's window in DropBar
    // takes the text with it.
    CreateWindowExA(0, "STATIC", "窗中文字", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, g_bar->m_hWnd, nullptr, nullptr,
                    nullptr);
    g_bar->EnableDocking(CBRS_ALIGN_ANY);
    frame->DockControlBar(g_bar, AFX_IDW_DOCKBAR_BOTTOM);
}

// Hiding keeps the bar object so RTA_BAR can show it again; before the first RTA_BAR nothing
// happens.
void HideBar() {
    if (g_bar != nullptr)
        acedGetAcadFrame()->ShowControlBar(g_bar, FALSE);
}

// Runs on unload: the window is destroyed before the object is deleted, and the pointer is cleared
// so a later ShowBar builds a new bar.
void DropBar() {
    if (g_bar != nullptr) {
        g_bar->DestroyWindow();
        delete g_bar;
        g_bar = nullptr;
    }
}

// Adds every argument of the LISP call as a whole number; any argument of another type, a real or
// a string for example, fails the call with RTERROR. The arguments 2 and 40 from module B give 42,
// returned as a long.
int Sum() {
    long total = 0;
    for (const resbuf* rb = acedGetArgs(); rb != nullptr; rb = rb->rbnext) {
        if (rb->restype == RTSHORT)
            total += rb->resval.rint;
        else if (rb->restype == RTLONG)
            total += static_cast<long>(rb->resval.rlong);
        else
            return RTERROR;
    }
    acedRetLong(total);
    return RTNORM;
}

void AddCommands() {
    // The reactor is added on kInitAppMsg and taken out on kUnloadAppMsg, so it never outlives the
    // module.
    acDocManager->addReactor(&g_activations);
    AcEdCommandStack* stack = acedRegCmds;
    stack->addCommand(GROUP, "RTA_HELLO", "RTA_HELLO", ACRX_CMD_TRANSPARENT | ACRX_CMD_USEPICKSET, Hello);
    stack->addCommand(GROUP, "RTA_ASK", "RTA_ASK", ACRX_CMD_MODAL, AskScale);
    stack->addCommand(GROUP, "RTA_NEST", "RTA_NEST", ACRX_CMD_MODAL, Nest);
    stack->addCommand(GROUP, "RTA_LEAK", "RTA_LEAK", ACRX_CMD_MODAL, Leak);
    stack->addCommand(GROUP, "RTA_BAR", "RTA_BAR", ACRX_CMD_MODAL, ShowBar);
    stack->addCommand(GROUP, "RTA_BOX", "RTA_BOX", ACRX_CMD_MODAL, Box);
    stack->addCommand(GROUP, "RTA_HIDEBAR", "RTA_HIDEBAR", ACRX_CMD_MODAL, HideBar);
    // The only command whose local name differs from its global one.
    stack->addCommand(GROUP, "RTA_QUIT", "rta_quit_local", ACRX_CMD_MODAL, Quit);
    stack->addCommand(GROUP, "RTA_VIEW", "RTA_VIEW", ACRX_CMD_MODAL, View);
}

// Handles kInvkSubrMsg: 1 is the only code passed to acedDefun, so any other code is refused, and
// Sum's result becomes RSRSLT or RSERR for the entry point.
int Dispatch() {
    acedRetVoid();
    if (acedGetFunCode() != 1)
        return RTERROR;
    return Sum() == RTNORM ? RSRSLT : RSERR;
}
#else
void CallSum() {
    // The list names the function first, then its arguments: a short 2 and a long 40, which module
    // A's Sum adds to 42.
    resbuf* args = acutBuildList(RTSTR, "RT_SUM", RTSHORT, 2, RTLONG, 40L, RTNONE);
    resbuf* result = nullptr;
    int rc = acedInvoke(args, &result);
    // The argument list is released right after the call; the result list is released at the end
    // whether or not it was filled.
    acutRelRb(args);
    // Prints the sum only for a successful call with a long result; when A is not loaded or
    // refuses, the code from acedInvoke is printed instead.
    if (rc == RTNORM && result != nullptr && result->restype == RTLONG)
        acutPrintf("\nrt_sum gave %lld", static_cast<long long>(result->resval.rlong));
    else
        acutPrintf("\nrt_sum unavailable: %d", rc);
    acutRelRb(result);
}

void AddCommands() { acedRegCmds->addCommand(GROUP, "RTB_CALL", "RTB_CALL", ACRX_CMD_MODAL, CallSum); }
#endif

}  // namespace

extern "C" __attribute__((visibility("default"))) AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode msg, void* appId) {
    Log(platform::text::Format("message %d", static_cast<int>(msg)));
    switch (msg) {
        case AcRx::kInitAppMsg:
            // unlockApplication lets the module be unloaded later and registerAppMDIAware declares
            // it fit for several open drawings; commands are added only after both.
            acrxDynamicLinker->unlockApplication(appId);
            acrxDynamicLinker->registerAppMDIAware(appId);
            AddCommands();
            break;
        case AcRx::kUnloadAppMsg:
            // Removing the group by name takes back every command this module put in it; RTLEAK
            // sits in a group of its own and stays.
            acedRegCmds->removeGroup(GROUP);
#if defined(TEST_PLUGIN_A)
            DropBar();
            acDocManager->removeReactor(&g_activations);
#endif
            break;
#if defined(TEST_PLUGIN_A)
        case AcRx::kLoadDwgMsg:
            // Defined for each drawing as it loads, with code 1, which Dispatch checks; undefined
            // again when that drawing unloads.
            acedDefun("rt_sum", 1);
            break;
        case AcRx::kUnloadDwgMsg:
            acedUndef("rt_sum", 1);
            break;
        case AcRx::kInvkSubrMsg:
            // Only a failed sum, RSERR, reports kRetError to the host.
            return Dispatch() == RSERR ? AcRx::kRetError : AcRx::kRetOK;
#endif
        default:
            break;
    }
    return AcRx::kRetOK;
}

// Exported with default visibility next to the entry point; returns the API version the module was
// compiled with.
extern "C" __attribute__((visibility("default"))) int acrxGetApiVersion() { return ACRX_API_VERSION; }

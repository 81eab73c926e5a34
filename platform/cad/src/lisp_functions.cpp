/*
 * Keeps the functions that modules define for each working database, and runs them on request.
 * acedDefun records a name, code and defining module per drawing; acedRegFunc binds a routine
 * directly to one module's code. acedInvoke finds the function and pushes an Invocation on
 * g_invocations, so acedGetFunCode, acedGetArgs and the acedRet calls reach the innermost call. It
 * then calls the bound routine, or sends the module kInvkSubrMsg. The result list it returns
 * belongs to the caller.
 */
#include "platform/cad/lisp_functions.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/cad/command_stack.h"
#include "platform/cad/db_database.h"
#include "platform/cad/group_codes.h"
#include "platform/cad/rx_dynamic_linker.h"
#include "platform/text/gbk.h"

namespace {

// name keeps the case it was defined with; the map key is upper-cased.
struct Function {
    std::string name;
    short code;
    const void* module;
};

// result belongs to the invocation until acedInvoke hands it over or releases it.
struct Invocation {
    short code = 0;
    resbuf* args = nullptr;
    resbuf* result = nullptr;
    bool resultSet = false;
};

// Functions by drawing (the database), then by upper-cased name.
std::map<const void*, std::map<std::string, Function>>& Environments() {
    static std::map<const void*, std::map<std::string, Function>> environments;
    return environments;
}

// Keyed by module and code, so two modules may use the same code.
std::map<std::pair<const void*, int>, int (*)()>& Routines() {
    static std::map<std::pair<const void*, int>, int (*)()> routines;
    return routines;
}

// Innermost call last. The Invocation objects live in acedInvoke's frames.
std::vector<Invocation*> g_invocations;

const void* CurrentDrawing() { return acdbHostApplicationServices()->workingDatabase(); }

int ForgetModule(const void* module) {
    int left = 0;
    for (auto& [db, functions] : Environments())
        left += static_cast<int>(std::erase_if(functions, [&](auto& entry) { return entry.second.module == module; }));
    std::erase_if(Routines(), [&](auto& entry) { return entry.first.first == module; });
    return left;
}

bool RegisterCleanup() {
    platform::cad::AddModuleCleanup(ForgetModule);
    return true;
}

// Always takes ownership of value: with no call in progress it is released and RTERROR returned. A
// later acedRet call replaces an earlier one, so the last one wins.
int SetResult(resbuf* value) {
    if (g_invocations.empty()) {
        acutRelRb(value);
        return RTERROR;
    }
    Invocation* call = g_invocations.back();
    acutRelRb(call->result);
    call->result = value;
    call->resultSet = true;
    return RTNORM;
}

// A deep copy: strings and binary buffers are duplicated, so the copy can be released on its own.
// If a buffer cannot be allocated, the part copied so far is returned.
resbuf* CopyList(const resbuf* list) {
    resbuf* head = nullptr;
    resbuf** tail = &head;
    for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext) {
        resbuf* copy = acutNewRb(rb->restype);
        if (copy == nullptr)
            break;
        copy->resval = rb->resval;
        auto kind = platform::cad::GroupKindOf(rb->restype);
        if (kind == platform::cad::GroupValueKind::String) {
            copy->resval.rstring = rb->resval.rstring ? acutNewString(rb->resval.rstring) : nullptr;
        } else if (kind == platform::cad::GroupValueKind::Binary) {
            // Cleared first, so an empty source or a failed allocation never leaves the copy
            // pointing at the source's bytes.
            copy->resval.rbinary.buf = nullptr;
            if (rb->resval.rbinary.buf != nullptr && rb->resval.rbinary.clen > 0) {
                copy->resval.rbinary.buf = static_cast<char*>(std::malloc(rb->resval.rbinary.clen));
                if (copy->resval.rbinary.buf != nullptr)
                    std::memcpy(copy->resval.rbinary.buf, rb->resval.rbinary.buf, rb->resval.rbinary.clen);
                else
                    copy->resval.rbinary.clen = 0;
            }
        }
        *tail = copy;
        tail = &copy->rbnext;
    }
    return head;
}

}  // namespace

int acedDefun(const char* pszName, short nFuncNum) {
    // The module cleanup hook is registered once, on the first call.
    static bool registered = RegisterCleanup();
    (void)registered;
    if (pszName == nullptr || *pszName == '\0' || nFuncNum < 0)
        return RTERROR;
    // A redefinition replaces the old entry; "myfn" and "MYFN" are the same function.
    Environments()[CurrentDrawing()][platform::text::GbkToUpper(pszName)] =
        Function{pszName, nFuncNum, platform::cad::CurrentModule()};
    return RTNORM;
}

int acedUndef(const char* pszName, short nFuncNum) {
    if (pszName == nullptr)
        return RTERROR;
    auto env = Environments().find(CurrentDrawing());
    if (env == Environments().end())
        return RTERROR;
    auto it = env->second.find(platform::text::GbkToUpper(pszName));
    // The code must match as well as the name.
    if (it == env->second.end() || it->second.code != nFuncNum)
        return RTERROR;
    env->second.erase(it);
    return RTNORM;
}

int acedRegFunc(int (*fhdl)(), int fcode) {
    if (fhdl == nullptr)
        return RTERROR;
    // Replaces any routine already bound to this module and code.
    Routines()[{platform::cad::CurrentModule(), fcode}] = fhdl;
    return RTNORM;
}

int acedGetFunCode() { return g_invocations.empty() ? RTERROR : g_invocations.back()->code; }

resbuf* acedGetArgs() { return g_invocations.empty() ? nullptr : g_invocations.back()->args; }

int acedRetVoid() { return SetResult(acutNewRb(RTVOID)); }
int acedRetNil() { return SetResult(acutNewRb(RTNIL)); }
int acedRetT() { return SetResult(acutNewRb(RTT)); }

int acedRetLong(long value) {
    resbuf* rb = acutNewRb(RTLONG);
    if (rb != nullptr)
        rb->resval.rlong = value;
    return SetResult(rb);
}

int acedRetInt(int value) {
    resbuf* rb = acutNewRb(RTSHORT);
    // Narrowed to short, so values outside its range do not survive.
    if (rb != nullptr)
        rb->resval.rint = static_cast<short>(value);
    return SetResult(rb);
}

int acedRetReal(ads_real value) {
    resbuf* rb = acutNewRb(RTREAL);
    if (rb != nullptr)
        rb->resval.rreal = value;
    return SetResult(rb);
}

int acedRetStr(const char* value) {
    resbuf* rb = acutNewRb(RTSTR);
    if (rb != nullptr)
        rb->resval.rstring = acutNewString(value ? value : "");
    return SetResult(rb);
}

int acedRetPoint(const ads_point value) {
    resbuf* rb = acutNewRb(RT3DPOINT);
    if (rb != nullptr)
        ads_point_set(value, rb->resval.rpoint);
    return SetResult(rb);
}

int acedRetName(const ads_name value, int type) {
    // Any type other than RTPICKS gives an entity name.
    resbuf* rb = acutNewRb(type == RTPICKS ? RTPICKS : RTENAME);
    if (rb != nullptr)
        ads_name_set(value, rb->resval.rlname);
    return SetResult(rb);
}

int acedRetList(const resbuf* rbuf) { return SetResult(CopyList(rbuf)); }

int acedInvoke(const resbuf* args, resbuf** result) {
    if (result != nullptr)
        *result = nullptr;
    // The first buffer names the function, and the rest are its arguments.
    if (args == nullptr || args->restype != RTSTR || args->resval.rstring == nullptr)
        return RTERROR;
    auto env = Environments().find(CurrentDrawing());
    if (env == Environments().end())
        return RTERROR;
    auto it = env->second.find(platform::text::GbkToUpper(args->resval.rstring));
    if (it == env->second.end())
        return RTERROR;
    // Copied, so a routine that undefines or redefines itself does not disturb this call.
    Function function = it->second;

    Invocation call;
    call.code = function.code;
    // The routine gets its own copy of the arguments, released after the call.
    call.args = CopyList(args->rbnext);
    g_invocations.push_back(&call);
    int status = RTNORM;
    {
        // For the call, the defining module is current, so an acedDefun or acedRegFunc made inside
        // is attributed to it.
        platform::cad::CurrentModuleScope scope(function.module);
        auto routine = Routines().find({function.module, function.code});
        try {
            if (routine != Routines().end()) {
                // Only RSERR counts as failure; any other return value is success.
                status = routine->second() == RSERR ? RTERROR : RTNORM;
            } else {
                AcRx::AppRetCode rc =
                    platform::cad::SendModuleMessage(const_cast<void*>(function.module), AcRx::kInvkSubrMsg);
                status = rc == AcRx::kRetError ? RTERROR : RTNORM;
            }
        } catch (...) {
            // An exception from the module becomes RTERROR, and the invocation is still popped
            // below.
            status = RTERROR;
        }
    }
    // Popped before anything is released, so an enclosing call's state is current again.
    g_invocations.pop_back();
    acutRelRb(call.args);
    // On failure, any result already set is discarded.
    if (status != RTNORM) {
        acutRelRb(call.result);
        return RTERROR;
    }
    // A function that never called an acedRet function returns nil.
    resbuf* value = call.resultSet ? call.result : acutNewRb(RTNIL);
    if (result != nullptr)
        *result = value;
    else
        acutRelRb(value);
    return RTNORM;
}

namespace platform::cad {

// Names come back in their defined case, ordered by their upper-cased keys.
std::vector<std::string> DefinedFunctions() {
    std::vector<std::string> names;
    auto env = Environments().find(CurrentDrawing());
    if (env != Environments().end())
        for (auto& [key, f] : env->second)
            names.push_back(f.name);
    return names;
}

// Drops every function the drawing defined; bound routines stay, since they are kept by module.
void ForgetDrawingFunctions(const void* database) { Environments().erase(database); }

}  // namespace platform::cad

// A plug-in's resource script read as the host's loader reads it beside the module, for tests that
// run the plug-in's code in their own process: the handle that holds the resources is attached
// to the plug-in's extension module, once per process.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/ui/ac_extension_module.h"
#include "platform/ui/resource_script.h"

namespace dero::testing {

inline void AttachModuleScript(CAcExtensionModule& module, const std::string& script) {
    if (module.Attached())
        return;
    static std::uintptr_t next = 0x7f0000;
    next += 0x1000;
    const auto handle = reinterpret_cast<HINSTANCE>(next);
    platform::ui::RegisterResourceModule(handle, script.substr(script.find_last_of('/') + 1));
    std::string error;
    ASSERT_TRUE(platform::ui::LoadResourceScript(handle, script, error)) << error;
    module.AttachInstance(handle);
}

}  // namespace dero::testing

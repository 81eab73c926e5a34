/*
 * Keeps one process-wide root directory under a mutex. It is computed on first use from DERO_ROOT,
 * else from HOME or the password entry, and always made absolute. SetRoot replaces it, or resets
 * it to the default when given an empty path, then drops the registry cache so later registry
 * reads use the new root.
 */
#include "platform/win/root.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <optional>

#include "root_state.h"

namespace platform::win {
namespace {

std::mutex rootMutex;
std::optional<std::string> currentRoot;

std::string DefaultRoot() {
    if (const char* env = std::getenv("DERO_ROOT"); env && *env)
        return env;
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* pw = getpwuid(getuid());
        home = pw ? pw->pw_dir : "/tmp";
    }
    return std::string(home) + "/.dero";
}

std::string Absolute(std::string path) {
    // Trailing slashes are removed but "/" is kept. A relative path is joined to the working
    // directory, or returned as is if getcwd fails.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (!path.empty() && path.front() == '/')
        return path;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd))
        return path;
    return std::string(cwd) + "/" + path;
}

}  // namespace

std::string GetRoot() {
    std::lock_guard lock(rootMutex);
    if (!currentRoot)
        currentRoot = Absolute(DefaultRoot());
    return *currentRoot;
}

void SetRoot(const std::string& linuxPath) {
    {
        std::lock_guard lock(rootMutex);
        currentRoot = Absolute(linuxPath.empty() ? DefaultRoot() : linuxPath);
    }
    DropRegistryCache();
}

}  // namespace platform::win

/*
 * Finds the product's three plug-in files for loading. For each plug-in it tries, in order, the
 * folder in DERO_PLUGIN_DIR (when set and not empty), the running program's folder, and a build
 * folder two levels above the program. It keeps the first path that is a regular file and leaves
 * out any plug-in found nowhere, so fewer than three paths can come back.
 */
#include "default_modules.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace cadhost {
namespace {

bool IsFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string ProgramFolder() {
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return ".";
    std::string path(buffer, static_cast<std::size_t>(n));
    // With no '/' the whole path is kept; "/opt/cad/bin/cadhost" gives "/opt/cad/bin".
    return path.substr(0, path.find_last_of('/'));
}

}  // namespace

std::vector<std::string> DefaultModules() {
    struct Plugin {
        const char* file;
        const char* buildFolder;
    };
    const Plugin plugins[] = {
        {"Tallyview.so", "browser"}, {"DeroPelgar.so", "cadastral"}, {"Geoport.so", "gisexchange"}};
    std::vector<std::string> folders;
    if (const char* dir = std::getenv("DERO_PLUGIN_DIR"); dir != nullptr && *dir != '\0')
        folders.push_back(dir);
    std::string program = ProgramFolder();
    folders.push_back(program);
    std::vector<std::string> found;
    for (const Plugin& p : plugins) {
        std::vector<std::string> candidates;
        for (const std::string& folder : folders)
            candidates.push_back(folder + "/" + p.file);
        // The build-tree guess for a program in "/opt/cad/bin" is
        // "/opt/cad/bin/../../browser/Tallyview.so".
        candidates.push_back(program + "/../../" + p.buildFolder + "/" + p.file);
        for (const std::string& c : candidates)
            if (IsFile(c)) {
                found.push_back(c);
                break;
            }
    }
    return found;
}

}  // namespace cadhost

// A private SANE configuration for tests: a folder whose dll.conf names only SANE's "test" backend
// (no trailing colon, so the machine's configuration is never read) and whose test.conf gives two
// devices. Installed in SANE_CONFIG_DIR before the process first starts SANE.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace SaneTesting {

// Writes the configuration into the folder (made when missing) and points SANE_CONFIG_DIR at it.
// Without the test backend the configuration has no device; more test.conf lines set the backend's
// defaults (read-status-code "SANE_STATUS_JAMMED").
inline std::string InstallPrivateConfig(const std::filesystem::path& folder, bool withTestBackend = true,
                                        const std::string& moreTestConf = std::string())
{
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "dll.conf") << (withTestBackend ? "test\n" : "");
    std::ofstream(folder / "test.conf") << "number_of_devices 2\n" << moreTestConf;
    setenv("SANE_CONFIG_DIR", folder.c_str(), 1);
    return folder.string();
}

}  // namespace SaneTesting

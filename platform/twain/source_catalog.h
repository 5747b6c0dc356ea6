// The data sources installed beside the source manager: every *.ds file in lib/lumo/twain_32/
// that loads, has a DS_Entry and tells its identity.
#pragma once

#include <string>
#include <vector>

#include "platform/twain/twain_types.h"

namespace lumo::twain {

// The *.ds files, sorted by name, so the first data source among them is the default one.
std::vector<std::string> ListInstalledSourceFiles();

// Loads the library, asks its DS_Entry for the identity on behalf of `application` and unloads
// it again; false when it is no data source. The Id reported is 0.
bool QuerySourceIdentity(const std::string& path, TW_IDENTITY* application, TW_IDENTITY* identity);

// The folder searched, with no trailing separator.
std::string InstalledSourceFolder();

}  // namespace lumo::twain

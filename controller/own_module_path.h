// The full path of this library's own file.
#pragma once

#include <string>

namespace lumo::controller {

std::string OwnModulePath();
// The folder part of a path, with its trailing separator.
std::string FolderOf(const std::string& path);

}  // namespace lumo::controller

// Files that appear whole or not at all: written beside their final name under a hidden
// temporary name that carries the writer's process id, and renamed into place.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace lumo::capture {

enum class Existing { kReplace, kKeep };

// Writes `bytes` to `path`; the path then holds the whole new content, or on failure whatever it
// held before and no temporary file is left. With Existing::kKeep a file already at `path` is
// never replaced, and that is a failure. Returns an error text, empty on success.
std::string WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                                Existing existing = Existing::kReplace);

// Proves that files can be written atomically into the existing `folder`. Returns an error text,
// empty on success.
std::string CheckWritable(const std::filesystem::path& folder);

// Removes the temporaries that writers killed before their rename left in `folder`: those of
// the names `written` accepts (and of the writability probe) whose process no longer exists.
// Returns how many went.
int RemoveStaleTemporaries(const std::filesystem::path& folder,
                           const std::function<bool(std::string_view name)>& written);

}  // namespace lumo::capture

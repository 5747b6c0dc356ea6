// Files that appear whole or not at all: written beside their final name and renamed into place.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace lumo::capture {

// Writes `bytes` to `path`; the path then holds the whole new content, or on failure whatever it
// held before and no temporary file is left. Returns an error text, empty on success.
std::string WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// Proves that files can be written atomically into the existing `folder`. Returns an error text,
// empty on success.
std::string CheckWritable(const std::filesystem::path& folder);

}  // namespace lumo::capture

// The user's registry in memory: a tree of keys under HKEY_CURRENT_USER, and its REGEDIT4 text.
// Names compare without ASCII case and keep the case they were first written with.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/types.h"

namespace lumo::base {

#define LUMO_HIVE_API __attribute__((visibility("default")))

// Deeper keys are refused: the tree is walked recursively.
constexpr size_t kMaxKeyDepth = 512;

LUMO_HIVE_API bool NamesEqual(std::string_view a, std::string_view b);
// Key and value names hold no CR or LF: a line of the file could not hold them. The tree takes
// only such names; text data may hold anything.
LUMO_HIVE_API bool IsWritableName(std::string_view name);
LUMO_HIVE_API std::string FoldName(std::string_view name);

struct HiveValue {
  std::string name;  // "" is the default value
  DWORD type = 0;
  std::vector<BYTE> data;
};

class LUMO_HIVE_API HiveKey {
 public:
  explicit HiveKey(std::string name) : name_(std::move(name)) {}
  HiveKey(const HiveKey&) = delete;
  HiveKey& operator=(const HiveKey&) = delete;
  HiveKey(HiveKey&&) = default;
  HiveKey& operator=(HiveKey&&) = default;

  const std::string& name() const { return name_; }

  HiveKey* FindSubkey(std::string_view name);
  const HiveKey* FindSubkey(std::string_view name) const;
  // Finds or adds; `created` tells which.
  HiveKey& AddSubkey(std::string_view name, bool* created = nullptr);
  bool RemoveSubkey(std::string_view name);
  // In the order of their folded names.
  const std::map<std::string, std::unique_ptr<HiveKey>>& subkeys() const { return subkeys_; }

  const HiveValue* FindValue(std::string_view name) const;
  // Replaces a value of the same name in place (keeping its first spelling) or appends one.
  void SetValue(std::string_view name, DWORD type, std::vector<BYTE> data);
  bool RemoveValue(std::string_view name);
  // In the order they were first written.
  const std::vector<HiveValue>& values() const { return values_; }

 private:
  std::string name_;
  std::map<std::string, std::unique_ptr<HiveKey>> subkeys_;
  std::vector<HiveValue> values_;
};

using KeyPath = std::vector<std::string>;

class LUMO_HIVE_API Hive {
 public:
  static constexpr std::string_view kRootName = "HKEY_CURRENT_USER";

  Hive() : root_(std::string(kRootName)) {}

  HiveKey& root() { return root_; }
  const HiveKey& root() const { return root_; }
  HiveKey* Find(const KeyPath& path);
  const HiveKey* Find(const KeyPath& path) const;
  // Creates what is missing of `path`; `created` tells whether the last key is new.
  HiveKey& Create(const KeyPath& path, bool* created);
  // Removes the key at `path` with its subtree; the root cannot be removed.
  bool Remove(const KeyPath& path);

 private:
  HiveKey root_;
};

// "A\B\C" as its components; empty components are skipped.
LUMO_HIVE_API KeyPath SplitKeyPath(std::string_view path);

struct HiveParseResult {
  std::optional<Hive> hive;  // empty when the text is no REGEDIT4 file at all
  int badLines = 0;          // lines of a REGEDIT4 file left out of `hive`
  std::string error;         // "line N: what is wrong", for the first of them
};

// Accepts CR LF or LF line ends, comments (;), values continued over lines with a trailing "\".
// A line that does not parse is left out with what it holds alone: a bad value line loses that
// value, a bad key line the values below it, which could not be placed.
LUMO_HIVE_API HiveParseResult ParseHive(std::string_view text);
// LF line ends, one section per key, every key written with its full path.
LUMO_HIVE_API std::string WriteHive(const Hive& hive);

}  // namespace lumo::base

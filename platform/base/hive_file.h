// The hive's file, $LUMO_HOME/HKCU.reg, shared by every process of the user: cached here and
// reloaded when another process replaced it; changed only under an advisory lock and replaced
// atomically, so concurrent writers never lose each other's values. Lines that do not parse are
// left out of what is read, and the file stays as it is until it is written: then a copy of it
// is kept aside first, so it is never overwritten unseen.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <functional>
#include <string>

#include "platform/base/hive.h"

namespace lumo::base {

// $LUMO_HOME, else ${XDG_CONFIG_HOME:-$HOME/.config}/lumo; empty when there is no home at all.
LUMO_HIVE_API std::string RegistryHome();

struct HiveFileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};
  bool operator==(const HiveFileIdentity& other) const;
};

// Not thread-safe: the registry serialises its callers.
class LUMO_HIVE_API HiveFile {
 public:
  // The hive as the file holds it now (an absent file is an empty hive). ERROR_CANTREAD when
  // the file is there but cannot be read.
  LONG Load(const Hive** hive);

  // `change` edits the hive and says whether it changed anything; when it fails it leaves the
  // hive as it was.
  using Change = std::function<LONG(Hive& hive, bool& changed)>;
  // Under the lock: reloads, applies `change` and writes the result back. ERROR_CANTWRITE when
  // the home or the file cannot be written, ERROR_BADDB when a file with lines that do not parse
  // could not be kept aside.
  LONG Update(const Change& change);

 private:
  struct Snapshot;
  static Snapshot ReadSnapshot(const std::string& path);
  void Follow(const std::string& path);
  LONG Adopt(Snapshot snapshot);
  bool KeepAside();
  void Clear();

  std::string path_;  // the file the cache belongs to; LUMO_HOME may move between calls
  bool valid_ = false;
  HiveFileIdentity identity_;
  std::string content_;
  Hive hive_;
  mode_t mode_ = 0;        // of the file the cache was read from
  bool unparsed_ = false;  // the file holds lines left out of the cache
};

}  // namespace lumo::base

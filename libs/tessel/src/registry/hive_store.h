// The registry's hives on disk: one REGEDIT4 file per root key in the
// registry folder ($TESSEL_REGISTRY_DIR, else $XDG_CONFIG_HOME/tessel, else
// ~/.config/tessel), looked up on every call so a process can move it.
//
// A write is a read-modify-write under an exclusive flock on "<hive>.lock"
// (removed again by the writer before it unlocks, so it is there only while
// someone writes);
// the new text goes to a temporary file in the same folder, is fsynced and
// renamed over the hive, and the folder is fsynced. Concurrent writers thus
// never lose each other's values, and a writer that dies midway leaves the
// previous hive whole. Readers need no lock: rename swaps whole files.
#ifndef TESSEL_REGISTRY_HIVE_STORE_H
#define TESSEL_REGISTRY_HIVE_STORE_H

#include "registry/reg_document.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessel::registry {

enum class RegStatus {
    Ok,
    NoSuchRoot, // a root code without a hive on this system
    BadName,    // a key or value name the file form cannot hold
    NotFound,   // no such key or value
    Damaged,    // the hive does not parse; it is left untouched
    IoError,    // the folder, lock, temporary file or rename failed
};

// The hive file of a root code (1 classes root, 2 current configuration,
// 3 current user, 4 local machine, 5 users); nullopt for other codes.
std::optional<std::string> hiveFileName(int32_t root);
std::string registryFolder();

struct ReadValue {
    RegStatus status = RegStatus::NotFound;
    RegValue value;
};

ReadValue readValue(int32_t root, std::string_view subKey, std::string_view valueName);
// A string value (type 1) of printable text without its terminating zero is
// stored with one, so it is kept as readable text; every other value is
// stored byte for byte.
RegStatus writeValue(int32_t root, std::string_view subKey, std::string_view valueName, uint32_t type,
                     std::vector<uint8_t> data);

} // namespace tessel::registry

#endif

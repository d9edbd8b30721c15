// Reading the four-part file version of a program or library.
//
// Every deliverable carries its version in a freedesktop package-metadata ELF
// note (section .note.package, owner "FDO", type 0xcafe1a7e, JSON payload with
// a "version" member). The readers try, in order: that note; the fixed version
// block of a Windows PE file's version resource (so the same exports answer
// for Windows binaries); for an ELF shared object without the note, the
// numbers after ".so." in its resolved file name (libstdc++.so.6.0.30 gives
// 6.0.30.0). Each reader works on bytes the caller supplies and never reads
// outside them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pelora::platform {

struct FileVersion {
    uint16_t major = 0;
    uint16_t minor = 0;
    uint16_t build = 0;
    uint16_t revision = 0;

    friend bool operator==(const FileVersion&, const FileVersion&) = default;
};

// "3.0.0.0", "6.0.30" (missing parts are 0). Each part must fit 16 bits.
std::optional<FileVersion> parseDottedVersion(std::string_view text);

// The "version" of the first FDO package note in an ELF image.
std::optional<FileVersion> versionFromPackageNote(std::span<const uint8_t> elf);

// The file version of the VS_FIXEDFILEINFO block in a PE image's resources.
std::optional<FileVersion> versionFromPeResource(std::span<const uint8_t> pe);

// The numbers after ".so." in a shared object's file name.
std::optional<FileVersion> versionFromSharedObjectName(std::string_view fileName);

// Finds a file given by bare name the way a loader would: the running
// program's folder, objects already loaded into the process, LD_LIBRARY_PATH,
// the system library folders, PATH, then the working folder. A name with a '/'
// is taken as it stands. Returns the canonical path of an existing regular file.
std::optional<std::string> locateFile(std::string_view name);

// locateFile, then the readers in order on the file it found.
std::optional<FileVersion> readFileVersion(std::string_view name);

} // namespace pelora::platform

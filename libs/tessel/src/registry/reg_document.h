// One registry hive held as REGEDIT4 text: keys in file order, each with its
// typed values. Key and value names compare without regard to ASCII case, as
// the registry's own names do, and keep the spelling they were created with.
//
// Written form (lines end in LF; CR LF is read too):
//   REGEDIT4
//
//   [Software\Halvane\Pelora]
//   "Folder"="/home/me/Pictures"        string (type 1) ending in one zero
//   "Count"=dword:00000010              4-byte dword (type 4)
//   @=hex(7):61,00,00                   any other type or form, as bytes
//
// Strings escape only '\' and '"'; a string value that is not exactly text
// plus one terminating zero, or holds control characters, is written as
// hex(1) so its bytes come back unchanged.
#ifndef TESSEL_REGISTRY_REG_DOCUMENT_H
#define TESSEL_REGISTRY_REG_DOCUMENT_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessel::registry {

struct RegValue {
    std::string name; // empty: the key's default value, written "@"
    uint32_t type = 0;
    std::vector<uint8_t> data;

    friend bool operator==(const RegValue&, const RegValue&) = default;
};

struct RegKey {
    std::string path; // backslash-separated, no leading or trailing separator
    std::vector<RegValue> values;

    friend bool operator==(const RegKey&, const RegKey&) = default;
};

struct RegDocument {
    std::vector<RegKey> keys;

    const RegKey* findKey(std::string_view path) const;
    RegKey& key(std::string_view path); // creates it at the end when missing
    static const RegValue* findValue(const RegKey& key, std::string_view name);
    static void setValue(RegKey& key, RegValue value);

    friend bool operator==(const RegDocument&, const RegDocument&) = default;
};

// Why a text is not a hive. A file that does not parse is never taken as an
// empty hive: readers fail and writers leave it alone.
struct ParseError {
    size_t line = 0; // 1-based
    std::string reason;
};

struct ParseResult {
    std::optional<RegDocument> document;
    ParseError error;
};

ParseResult parseRegDocument(std::string_view text);
std::string writeRegDocument(const RegDocument& document);

// A key path as stored: separators collapsed, none at the ends. nullopt for
// names the file form cannot hold (control characters, ']' at the end).
std::optional<std::string> normalizeKeyPath(std::string_view path);

bool namesEqual(std::string_view a, std::string_view b);

} // namespace tessel::registry

#endif

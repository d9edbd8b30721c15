// Making untrusted text safe for a terminal and for JSON.
//
// Tag values come from the file: an ImageDescription holding "ESC ]0;...BEL"
// would retitle the terminal, and a newline would split one entry over two
// lines of a listing that scripts read line by line.
#pragma once

#include <string>
#include <string_view>

namespace pelora_exif {

// Control characters (C0, DEL and the C1 range as UTF-8) become escapes:
// \n, \r, \t, and \xHH for the rest; a backslash doubles, so an escape in
// the output always means a control character in the value. Other bytes,
// UTF-8 text included, pass unchanged.
std::string escapeForTerminal(std::string_view text);

// A JSON string literal, quotes included. Valid UTF-8 passes through; a byte
// that is not part of valid UTF-8 is taken as Latin-1 (\u00HH), so any byte
// string gives a document every JSON parser accepts.
std::string jsonString(std::string_view text);

} // namespace pelora_exif

/*
 * Runs nm through a shell pipe and collects the last word of each line in a set, where versions of
 * one symbol merge into a single name.
 */
#include "exported_symbols.h"

#include <cstdio>

namespace pelora::testing {

std::set<std::string> definedDynamicSymbols(const std::string& library)
{
    std::set<std::string> names;
    FILE* pipe = popen(("nm -D --defined-only '" + library + "'").c_str(), "r");
    if (!pipe)
        return names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        // Each line reads "<address> <type> <name>".
        const auto nameStart = text.find_last_of(' ');
        // A space at index 0 would make the type lookup below wrap around.
        if (nameStart == std::string::npos || nameStart < 1)
            continue;
        if (text[nameStart - 1] == 'A')
            continue;
        // Without an '@', find gives npos and substr cuts the oversized count to the text's end.
        const std::string name = text.substr(nameStart + 1, text.find('@', nameStart) - nameStart - 1);
        if (!name.empty())
            names.insert(name);
    }
    pclose(pipe);
    return names;
}

} // namespace pelora::testing

// The directory search behind tesSearchDirectory: walks a folder (and, when
// asked, its matching subfolders) in the order the file system lists it,
// filters entries by attribute, reports each to a callback and optionally
// to a list file.
#ifndef TESSEL_SEARCH_DIRECTORY_SEARCH_H
#define TESSEL_SEARCH_DIRECTORY_SEARCH_H

#include "tessel.h"

#include <cstdint>

namespace tessel {

// Whether an entry with these attributes passes the accept flags: refused
// when it carries archive, read-only, hidden or system without the matching
// flag; an entry with none of the four always passes.
bool passesAttributeFilter(uint32_t flags, uint32_t attributes);

// The whole search protocol: list file, start call, the directory itself,
// the walk, end call, removal of an empty list. Returns 0, TES_ERROR,
// TES_SEARCH_LIST_FILE or TES_SEARCH_STOPPED.
int32_t searchDirectory(uint32_t flags, const char* directory, const char* pattern, const char* listFile,
                        const TesSearchCallback* callback);

} // namespace tessel

#endif

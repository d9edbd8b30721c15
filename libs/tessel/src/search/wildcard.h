// Shell wildcards as the directory search understands them: '*' matches any
// run of characters, '?' exactly one, letters compare without regard to ASCII
// case (callers written for case-blind file systems pass "*.JPG" and "*.jpg"
// alike), and a trailing ".*" also matches a name without any dot, so "*.*"
// matches every name.
#ifndef TESSEL_SEARCH_WILDCARD_H
#define TESSEL_SEARCH_WILDCARD_H

#include <string_view>

namespace tessel {

bool wildcardMatch(std::string_view pattern, std::string_view name);

} // namespace tessel

#endif

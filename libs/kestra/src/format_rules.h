// The three formatters behind formatValue, and the shared rational list.
#pragma once

#include "formatter.h"
#include "text_builder.h"

#include <vector>

namespace kestra {

std::string formatBytes(const FormatRequest& r, const Elements& e, const TextSource& text);
std::string formatIntegers(const FormatRequest& r, const Elements& e, const TextSource& text);
std::string formatRationals(const FormatRequest& r, const Elements& e, const TextSource& text);

// Appends numerator/denominator pairs, each with as many decimals as its
// denominator is a power of ten, separated by ", ".
void appendRationalList(TextBuilder& t, const std::vector<uint32_t>& words, bool isSigned);

} // namespace kestra

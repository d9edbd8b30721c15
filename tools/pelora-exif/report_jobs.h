// Filling the report job records of libkestra for one picture file.
#pragma once

#include "kestra.h"

#include <string>
#include <utility>
#include <vector>

namespace pelora_exif {

// The file-information lines of a report: name, folder, size and times.
std::vector<std::pair<std::string, std::string>> fileInformation(const std::string& path);

// Writes the CSV report of the parsed file; a KesResult.
int32_t writeCsvReport(const std::string& picture, const std::string& output);
// Loads the template of the form and writes the HTML report; a KesResult.
int32_t writeHtmlReport(const std::string& picture, const std::string& output, bool longForm);

} // namespace pelora_exif

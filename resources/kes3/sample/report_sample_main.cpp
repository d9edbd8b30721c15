// Writes a sample HTML report from a text library's template, for looking at
// the page in a browser or rendering it (see render.sh).
// Usage: kes3_report_sample LIBRARY 64000|64001 OUT.html [PICTURE WIDTH HEIGHT]
// With a picture, it is copied into OUT.files/ next to the page, as the report
// writer does, and linked from the page.
#include "report_sample.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

using namespace pelora::kes3;

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 7) {
        std::cerr << "usage: kes3_report_sample LIBRARY 64000|64001 OUT.html [PICTURE WIDTH HEIGHT]\n";
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::cerr << dlerror() << "\n";
        return 1;
    }
    const auto getString = reinterpret_cast<Kes3GetStringFn>(dlsym(library, "kes3GetString"));
    const auto getResource = reinterpret_cast<Kes3GetResourceFn>(dlsym(library, "kes3GetResource"));
    if (!getString || !getResource) {
        std::cerr << argv[1] << ": not a metadata text library\n";
        return 1;
    }

    const uint32_t id = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
    const bool longForm = id == kLongFormId;
    uint32_t size = 0;
    const void* bytes = getResource("HTML_FORM", id, &size);
    const auto parts = splitTemplate(bytes, size, longForm ? kLongFormLengths : kShortFormLengths);
    if (!parts) {
        std::cerr << "template " << id << " is missing or its part lengths differ\n";
        return 1;
    }
    for (int part = 0; part < 11; ++part) {
        if (!partHasPlaceholders(part, (*parts)[part], longForm)) {
            std::cerr << "template " << id << " part " << part << " has the wrong placeholders\n";
            return 1;
        }
    }

    SampleOptions options;
    options.longForm = longForm;
    const std::filesystem::path out(argv[3]);
    if (argc == 7) {
        const std::filesystem::path picture(argv[4]);
        const std::string folder = out.stem().string() + ".files";
        std::filesystem::create_directories(out.parent_path() / folder);
        std::filesystem::copy_file(picture, out.parent_path() / folder / picture.filename(),
                                   std::filesystem::copy_options::overwrite_existing);
        options.pictureName = picture.filename().string();
        options.pictureLink = folder + "/" + options.pictureName;
        options.pictureWidth = std::atoi(argv[5]);
        options.pictureHeight = std::atoi(argv[6]);
    }
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file << buildSamplePage(*parts, getString, options);
    if (!file) {
        std::cerr << out << ": cannot be written\n";
        return 1;
    }
    return 0;
}

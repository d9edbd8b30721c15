// Writes the fuzz corpus seeds built from the test fixtures into the folder
// named on the command line: kestra_make_corpus_seeds libs/kestra/fuzz_corpus
#include "tiff_builder.h"

#include <cstdio>

using namespace kestra::testing;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 1;
    }
    std::filesystem::path folder = argv[1];
    {
        TiffBuilder b(false);
        Directory ifd0, exif, interop, gps, ifd1;
        ifd0.fields = {b.ascii(0x010F, "Canon"), b.ascii(0x0110, "Canon EOS 40D"), b.shorts(0x0112, {6}),
                       b.rationals(0x011A, {{72, 1}}), b.shorts(0x0212, {2, 1}), b.pointer(0x8769, 1),
                       b.pointer(0x8825, 3)};
        ifd0.next = 4;
        exif.fields = {b.rationals(0x829A, {{1, 125}}), b.rationals(0x829D, {{28, 10}}),
                       b.bytes(0x9000, 7, {'0', '2', '2', '0'}), b.shorts(0x9209, {0x10}),
                       b.pointer(0xA005, 2)};
        interop.fields = {b.ascii(0x0001, "R98"), b.bytes(0x0002, 7, {'0', '1', '0', '0'})};
        gps.fields = {b.bytes(0x0000, 1, {2, 2, 0, 0}), b.ascii(0x0001, "N"),
                      b.rationals(0x0002, {{35, 1}, {39, 1}, {2916, 100}})};
        std::vector<uint8_t> thumb(64, 0x11);
        thumb[0] = 0xFF; thumb[1] = 0xD8;
        ifd1.fields = {b.shorts(0x0103, {6}), b.rationals(0x011A, {{72, 1}}), b.blobOffset(0x0201, thumb),
                       b.longs(0x0202, {64})};
        for (auto* d : {&ifd0, &exif, &interop, &gps, &ifd1}) b.add(*d);
        writeFile(folder / "seed_camera_le.jpg", exifJpeg(b.tiff()));
    }
    {
        TiffBuilder b(true);
        Directory ifd0, ifd1;
        ifd0.fields = {b.ascii(0x010F, "Maker")};
        ifd0.next = 1;
        std::vector<uint8_t> strip(24, 0x80);
        ifd1.fields = {b.longs(0x00FE, {1}),        b.shorts(0x0100, {4}), b.shorts(0x0101, {2}),
                       b.shorts(0x0102, {8, 8, 8}), b.shorts(0x0103, {1}), b.shorts(0x0106, {2}),
                       b.ascii(0x010E, "preview"),  b.blobOffset(0x0111, strip),
                       b.shorts(0x0115, {3}),       b.longs(0x0117, {24}),
                       b.rationals(0x011A, {{72, 1}})};
        b.add(ifd0);
        b.add(ifd1);
        writeFile(folder / "seed_uncompressed_be.tif", b.tiff());
    }
    return 0;
}

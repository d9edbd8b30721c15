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
        // Only the two opening bytes are those of a JPEG; the rest is filler, enough for a reader
        // that copies the thumbnail without decoding it.
        std::vector<uint8_t> thumb(64, 0x11);
        thumb[0] = 0xFF; thumb[1] = 0xD8;
        writeFile(folder / "seed_camera_le.jpg", exifJpeg(cameraTiff(false, thumb)));
    }
    {
        TiffBuilder b(true);
        Directory ifd0, ifd1;
        ifd0.fields = {b.ascii(0x010F, "Maker")};
        ifd0.next = 1;
        // The sizes must agree: 4 by 2 pixels with three 8-bit samples make 24 bytes, the length
        // given under 0x0117. IFD0 has one entry and IFD1 eleven, which gives the 12 the corpus
        // test expects for this seed.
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

// Writes the fuzz corpus seeds built from the test fixtures into the folders
// named on the command line:
//   kestra_make_corpus_seeds libs/kestra/fuzz_corpus libs/kestra/fuzz_corpus_containers
#include "container_builder.h"
#include "tiff_builder.h"

#include <cstdio>

using namespace kestra::testing;

// Builds the seed files in memory and writes them to two folders: plain structures to the first,
// the same kind of camera structure wrapped in different containers to the second. The two
// arguments are required and are used as given. The corpus regression test expects exact entry
// counts for the first two seeds, so a change to their fields must be matched there.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER CONTAINER_FOLDER\n", argv[0]);
        return 1;
    }
    std::filesystem::path folder = argv[1];
    {
        std::vector<uint8_t> thumb(64, 0x11);
        // Only the JPEG start marker is real; the other 62 bytes are filler.
        thumb[0] = 0xFF; thumb[1] = 0xD8;
        writeFile(folder / "seed_camera_le.jpg", exifJpeg(cameraTiff(false, thumb)));
    }
    {
        TiffBuilder b(true);
        Directory ifd0, ifd1;
        ifd0.fields = {b.ascii(0x010F, "Maker")};
        // The link is the index of a directory in the order of the add calls, so ifd0 has to be
        // added before ifd1.
        ifd0.next = 1;
        // 4 x 2 pixels with three 8-bit samples take 24 bytes, the same number the strip's byte
        // count 0x0117 gives below.
        std::vector<uint8_t> strip(24, 0x80);
        // These eleven fields and the maker in IFD0 make the 12 entries the regression test
        // expects.
        ifd1.fields = {b.longs(0x00FE, {1}),        b.shorts(0x0100, {4}), b.shorts(0x0101, {2}),
                       b.shorts(0x0102, {8, 8, 8}), b.shorts(0x0103, {1}), b.shorts(0x0106, {2}),
                       b.ascii(0x010E, "preview"),  b.blobOffset(0x0111, strip),
                       b.shorts(0x0115, {3}),       b.longs(0x0117, {24}),
                       b.rationals(0x011A, {{72, 1}})};
        b.add(ifd0);
        b.add(ifd1);
        writeFile(folder / "seed_uncompressed_be.tif", b.tiff());
    }
    {
        // Every container around a small camera structure.
        const std::filesystem::path containers = argv[2];
        std::vector<uint8_t> thumb{0xFF, 0xD8, 0xFF, 0xD9};
        // Both byte orders are spread over the containers below, so neither is tried in only one
        // kind of wrapper.
        const Bytes le = cameraTiff(false, thumb), be = cameraTiff(true, thumb);
        writeFile(containers / "seed_one_extent.heic", heif(le));
        writeFile(containers / "seed_three_extents.heic", heif(be, {.extents = 3}));
        writeFile(containers / "seed_idat.heif", heif(le, {.inIdat = true}));
        writeFile(containers / "seed_container.jxl", jpegXl(be));
        writeFile(containers / "seed_plain.webp", webp(le, false));
        writeFile(containers / "seed_prefixed.webp", webp(be, true));
        writeFile(containers / "seed_chunk.png", png(le, PngExif::Chunk));
        writeFile(containers / "seed_text_profile.png", png(be, PngExif::TextProfile));
        writeFile(containers / "seed_compressed_profile.png", png(le, PngExif::CompressedProfile));
        // Only the two magic bytes after "MM" change, giving "MMOR"; the offsets and directories
        // stay as they were.
        Bytes orf = be;
        orf[2] = 'O';
        orf[3] = 'R';
        writeFile(containers / "seed_big_endian.orf", orf);
        writeFile(containers / "seed_camera.jpg", exifJpeg(le));
    }
    return 0;
}

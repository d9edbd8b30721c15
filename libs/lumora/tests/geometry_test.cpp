// lumCopy and lumRotate: the measured geometry, the edge cases of sampling,
// and the fast paths checked byte for byte against a plain transcription of
// the rule on random pictures, angles, scales and modes.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <thread>

#include "geometry/geometry.h"
#include "test_support.h"

namespace lumora::test {
namespace {

// Checks lumCopy, lumRotate and the geometricCopy function through fixed expectations and through
// comparison with referenceCopy, a slow point-by-point model. wholeTransform supplies a transform
// covering a full picture, which tests then adjust. The usual order is to measure first, create a
// destination of the measured size, then copy. For comparisons, two destinations start with
// identical noise, one is filled by geometricCopy and the other by the model, and their colours
// must agree exactly.
LumTransform wholeTransform(const LumHandle* h, float scaleX = 1, float scaleY = 1, int32_t angle = 0)
{
    const Picture& p = *static_cast<const Picture*>(h->image);
    // Zeroing sets the rectangle's origin and the destination offset to 0. The right and bottom
    // edges are exclusive, so they equal the width and height.
    LumTransform t{};
    t.right = p.width();
    t.bottom = p.height();
    t.depth = p.bitsPerPixel();
    t.angle = angle;
    t.scaleX = scaleX;
    t.scaleY = scaleY;
    return t;
}

// The rule as written, point by point, for pictures of more than 8 bits.
void referenceCopy(const Picture& source, Picture& destination, uint32_t mode, const LumTransform& t)
{
    const double a = t.angle * 0.017453292519943295;
    const double c = std::cos(a), s = std::sin(a);
    // The corners are positions of pixels, not outer edges, hence the - 1: a picture 1000 wide
    // spans 0 to 999.
    const double cx[4] = {double(t.left), t.right - 1.0, t.right - 1.0, double(t.left)};
    const double cy[4] = {double(t.top), double(t.top), t.bottom - 1.0, t.bottom - 1.0};
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (int i = 0; i < 4; ++i) {
        // Each corner is rotated first and scaled afterwards. The smallest and largest results
        // bound the grid of destination points.
        const double X = (cx[i] * c - cy[i] * s) * t.scaleX;
        const double Y = (cx[i] * s + cy[i] * c) * t.scaleY;
        minX = std::min(minX, X);
        maxX = std::max(maxX, X);
        minY = std::min(minY, Y);
        maxY = std::max(maxY, Y);
    }
    // The conversion truncates toward zero and is not a floor, so -27.58 becomes -27. Using floor
    // here would shift the grid of turned pictures.
    const int X0 = int(minX), X1 = int(maxX), Y0 = int(minY), Y1 = int(maxY);
    // The reciprocals are rounded to float before they are widened to double below. Computing them
    // in double would move some sample points slightly and break the exact match.
    const float rx = 1.0f / t.scaleX, ry = 1.0f / t.scaleY;
    // An unscaled, unturned copy lands on whole pixels and skips blending. Mode bit 0x100 switches
    // blending off for other copies.
    const bool identity = t.angle == 0 && t.scaleX == 1.0f && t.scaleY == 1.0f;
    const bool bilinear = !identity && !(mode & 0x100);
    uint32_t last = 0;
    // A point outside the source returns the colour of the latest read that was inside, or 0
    // before there has been one. The result thus depends on the order of reads, which makes the
    // order of the loops and of the four samples below part of the rule.
    auto read = [&](int x, int y) {
        if (source.contains(x, y))
            last = source.colorAt(x, y);
        return last;
    };
    // Columns are the outer loop and rows the inner one. Swapping them would change which colour
    // `last` holds when a point misses the source.
    for (int X = X0; X <= X1; ++X) {
        for (int Y = Y0; Y <= Y1; ++Y) {
            // The walk goes over destination points and maps each one back into the source, so
            // there are no holes in the walked grid when enlarging.
            const double u = (X * c + Y * s) * double(rx);
            const double v = (Y * c - X * s) * double(ry);
            uint32_t colour;
            if (!bilinear) {
                colour = read(int(u), int(v));
            } else {
                int xa = int(u), ya = int(v);
                // At the far edge the pair of neighbours is moved back by one so that both exist.
                // With left at 0 and a width of 40, u = 39.0 gives the pair 38 and 39 in place of
                // 39 and 40.
                if (xa + 1 >= t.right - t.left)
                    xa -= 1;
                if (ya + 1 >= t.bottom - t.top)
                    ya -= 1;
                // The declarations are evaluated from left to right: upper pair first, then lower
                // pair. This fixes which sample sets `last` when some of the four are outside.
                const uint32_t s00 = read(xa, ya), s10 = read(xa + 1, ya);
                const uint32_t s01 = read(xa, ya + 1), s11 = read(xa + 1, ya + 1);
                // The fraction is taken from u itself, not from the moved xa. For negative
                // positions it is negative: u = -0.25 gives xa 0 and fx -0.25.
                const double fx = u - std::trunc(u), fy = v - std::trunc(v);
                colour = 0;
                for (int shift = 0; shift < 24; shift += 8) {
                    auto at = [&](uint32_t p) { return double((p >> shift) & 0xFF); };
                    // fx weighs the right-hand samples and fy the lower ones. Between 100 and 200
                    // in one row, fx = 0.25 gives 125.
                    const double value = (at(s01) * (1 - fx) + at(s11) * fx) * fy +
                                         (at(s00) * (1 - fx) + at(s10) * fx) * (1 - fy);
                    // Negative fractions yield weights such as 1.25 and -0.25, so a blend can
                    // leave the range of a byte. Without the clamp it would spill into the
                    // neighbouring channel.
                    const int channel = std::clamp(int(value), 0, 255);
                    colour |= uint32_t(channel) << shift;
                }
            }
            // Mirroring counts from the right end of the grid: for X0 = 0 and X1 = 30, point 0
            // goes to column 30.
            const int dx = t.destX + ((mode & 0x200) ? X1 - X : X - X0);
            const int dy = t.destY + (Y - Y0);
            // Points cut off by the destination are tested only after their source reads, so
            // `last` moves on as if they had been drawn.
            const bool inside = destination.contains(dx, dy);
            const uint32_t existing = inside ? destination.colorAt(dx, dy) : 0;
            // The low byte picks how the new colour combines with the existing one. Inversion and
            // sepia follow in that order and act on the combined colour.
            switch (mode & 0xFF) {
            case 1:
                colour &= existing;
                break;
            case 2:
                colour |= existing;
                break;
            case 3:
                colour ^= existing;
                break;
            default:
                break;
            }
            if (mode & 0x400)
                colour ^= 0xFFFFFF;
            if (mode & 0x800) {
                const int yy =
                    int(0.2989 * redOf(colour) + 0.5866 * greenOf(colour) + 0.1145 * blueOf(colour));
                // Integer division truncates each channel: a brightness of 100 becomes (94, 78,
                // 56).
                colour = packColor(yy * 240 / 255, yy * 200 / 255, yy * 145 / 255);
            }
            if (inside)
                destination.setColorAt(dx, dy, colour);
        }
    }
}

TEST(LumCopy, MeasuresScaledRectangles)
{
    Handle h(lumCreateImage(0, 1000, 500, 24, 0));
    LumTransform t = wholeTransform(h.get(), 0.5f, 0.5f);
    // These offsets are set only to show that measuring resets them to 0.
    t.destX = 7;
    t.destY = 9;
    EXPECT_EQ(lumCopy(0, 4, &t, h.get(), nullptr, nullptr), 0);
    // The last column, 999, scales to 499.5 and truncates to 499, so columns 0 to 499 make 500.
    // The height follows the same way: 249.5 gives 250 rows.
    EXPECT_EQ(t.outWidth, 500);
    EXPECT_EQ(t.outHeight, 250);
    EXPECT_EQ(t.destX, 0);
    EXPECT_EQ(t.destY, 0);

    t.scaleX = 3.0f;
    EXPECT_EQ(lumCopy(0, 4, &t, h.get(), nullptr, nullptr), 0);
    // 999 * 3 is 2997, so the width is 2998 and not 3000. A scale of exactly 3 is still accepted.
    EXPECT_EQ(t.outWidth, 2998);
    // One value just above the limit, zero, which has no reciprocal, and NaN, which fails ordinary
    // comparisons.
    for (float bad : {3.01f, 0.0f, std::nanf("")}) {
        t.scaleX = bad;
        EXPECT_EQ(lumCopy(0, 4, &t, h.get(), nullptr, nullptr), LUM_ERROR);
    }
    // A one-pixel-wide rectangle has no extent: degenerate.
    LumTransform thin = wholeTransform(h.get());
    thin.right = 1;
    // The fives make it visible that a failed measurement still clears both sizes.
    thin.outWidth = thin.outHeight = 5;
    EXPECT_EQ(lumCopy(0, 4, &thin, h.get(), nullptr, nullptr), LUM_ERROR);
    EXPECT_EQ(thin.outWidth, 0);
    EXPECT_EQ(thin.outHeight, 0);
    EXPECT_EQ(lumCopy(0, 4, nullptr, h.get(), nullptr, nullptr), LUM_ERROR);
    EXPECT_EQ(lumCopy(0, 4, &t, nullptr, nullptr, nullptr), LUM_ERROR);
}

TEST(LumCopy, RefusesMismatchedDestinations)
{
    Handle source = noisePicture(20, 10, 24, 1);
    // The sizes agree and only the depth differs, so the refusal comes from the depth.
    Handle paletted(lumCreateImage(0, 20, 10, 8, 0));
    LumTransform t = wholeTransform(source.get());
    t.outWidth = 20;
    t.outHeight = 10;
    EXPECT_EQ(lumCopy(0, 0, &t, source.get(), paletted.get(), nullptr), LUM_ERROR);
    EXPECT_EQ(lumCopy(0, 0, &t, source.get(), nullptr, nullptr), LUM_ERROR);
    // A thin source copies nothing and says so.
    Handle same(lumCreateImage(0, 20, 10, 24, 0));
    LumTransform thin = wholeTransform(source.get());
    thin.bottom = 1;
    EXPECT_EQ(lumCopy(0, 0, &thin, source.get(), same.get(), nullptr), 1);
}

TEST(LumCopy, XorOfAPictureWithItselfIsBlackAndMirrorReversesRows)
{
    Handle a = noisePicture(31, 17, 24, 5);
    // The same arguments to noisePicture give the same picture, so the XOR in mode 3 must leave 0
    // in each pixel.
    Handle b = noisePicture(31, 17, 24, 5);
    LumTransform t = wholeTransform(a.get());
    t.outWidth = 31;
    t.outHeight = 17;
    ASSERT_EQ(lumCopy(0, 3, &t, a.get(), b.get(), nullptr), 0);
    for (uint32_t c : colours(pictureIn(b.get())))
        ASSERT_EQ(c, 0u);

    Handle mirrored(lumCreateImage(0, 31, 17, 24, 0));
    ASSERT_EQ(lumCopy(0, 0x200, &t, a.get(), mirrored.get(), nullptr), 0);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 31; ++x)
            ASSERT_EQ(lumGetColor(mirrored.get(), x, y), lumGetColor(a.get(), 30 - x, y));
}

TEST(LumCopy, ThumbnailLandsCentred)
{
    Handle source = noisePicture(50, 30, 24, 6);
    LumTransform t = wholeTransform(source.get());
    ASSERT_EQ(lumCopy(0, 4, &t, source.get(), nullptr, nullptr), 0);
    Handle thumb(lumCreateImage(0, 70, 70, 24, 0));
    // The offsets are set after measuring because measuring resets them. For a 50 by 30 picture
    // they are 10 and 20, so source (0, 0) lands on (10, 20) and source (49, 29) on (59, 49).
    t.destX = (70 - t.outWidth) / 2;
    t.destY = (70 - t.outHeight) / 2;
    ASSERT_EQ(lumCopy(0, 0x80000100, &t, source.get(), thumb.get(), nullptr), 0);
    EXPECT_EQ(lumGetColor(thumb.get(), 10, 20), lumGetColor(source.get(), 0, 0));
    EXPECT_EQ(lumGetColor(thumb.get(), 59, 49), lumGetColor(source.get(), 49, 29));
    // Columns 9 and 60 lie just outside the copy and must keep the black of the new picture.
    EXPECT_EQ(lumGetColor(thumb.get(), 9, 20), 0u);
    EXPECT_EQ(lumGetColor(thumb.get(), 60, 49), 0u);
}

TEST(LumCopy, InvertsBeforeSepiaForDeepPicturesAndAfterForPalettes)
{
    Handle white(lumCreateImage(0, 2, 2, 24, 0));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            pictureIn(white.get()).setColorAt(x, y, 0xFFFFFF);
    Handle out(lumCreateImage(0, 2, 2, 24, 0));
    LumTransform t = wholeTransform(white.get());
    // 0xC00 sets both the invert bit 0x400 and the sepia bit 0x800. White inverted is black, and
    // sepia leaves black as it is; the opposite order would give (15, 55, 110).
    ASSERT_EQ(lumCopy(0, 0xC00, &t, white.get(), out.get(), nullptr), 0);
    EXPECT_EQ(lumGetColor(out.get(), 1, 1), 0u);

    Handle paletted(lumCreateImage(0, 2, 2, 8, 0));
    pictureIn(paletted.get()).palette()[0] = PaletteEntry{255, 255, 255, 0};
    Handle outPaletted(lumCreateImage(0, 2, 2, 8, 0));
    ASSERT_EQ(lumCopy(0, 0xC00, &t, paletted.get(), outPaletted.get(), nullptr), 0);
    // Sepia of white is (240, 200, 145); inverted (15, 55, 110).
    EXPECT_EQ(lumGetColor(outPaletted.get(), 0, 0), packColor(15, 55, 110));
}

TEST(LumRotate, TurnsIntoANewBitmap)
{
    Handle h = noisePicture(200, 100, 24, 7);
    const auto before = colours(pictureIn(h.get()));
    int32_t zero = 0;
    // Angle 0 succeeds and leaves the pixels as they were, while a missing angle or picture is an
    // error.
    EXPECT_EQ(lumRotate(0, 0, &zero, h.get(), nullptr), 0);
    EXPECT_EQ(colours(pictureIn(h.get())), before);
    EXPECT_EQ(lumRotate(0, 0, nullptr, h.get(), nullptr), LUM_ERROR);
    EXPECT_EQ(lumRotate(0, 0, &zero, nullptr, nullptr), LUM_ERROR);

    int32_t quarter = 90;
    ASSERT_EQ(lumRotate(0, 0, &quarter, h.get(), nullptr), 0);
    int32_t w = 0, hh = 0;
    lumGetImageData(h.get(), &w, &hh, nullptr);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(hh, 200);

    // Paletted pictures turn their indices and keep the palette.
    Handle p = noisePicture(30, 10, 4, 8);
    // The entry is copied by value before the turn, because lumRotate changes the picture held by
    // the handle.
    const PaletteEntry entry = pictureIn(p.get()).palette()[3];
    ASSERT_EQ(lumRotate(0, 0, &quarter, p.get(), nullptr), 0);
    EXPECT_EQ(pictureIn(p.get()).width(), 10);
    EXPECT_EQ(pictureIn(p.get()).palette()[3].red, entry.red);
}

TEST(LumRotate, FillsEmptyCornersWithTheColourReadLast)
{
    // Left half red, right half blue: at 45 degrees every empty corner takes a
    // colour of the picture, never black.
    Handle h(lumCreateImage(0, 40, 40, 24, 0));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            pictureIn(h.get()).setColorAt(x, y, x < 20 ? 0x0000FF : 0xFF0000);
    int32_t angle = 45;
    // Bit 0x100 turns blending off, so a corner can only be pure red or pure blue, which lets the
    // check below name both colours exactly.
    ASSERT_EQ(lumRotate(0, 0x100, &angle, h.get(), nullptr), 0);
    const Picture& p = pictureIn(h.get());
    // The grid runs X -27..27 (the negative minimum -27.58 truncates toward
    // zero) and Y 0..55, so the result is 56 x 56 with a last column never
    // walked, and the walk's very first points precede any read.
    ASSERT_EQ(p.width(), 56);
    ASSERT_EQ(p.height(), 56);
    EXPECT_EQ(p.colorAt(0, 0), 0u);
    EXPECT_EQ(p.colorAt(55, 30), 0u);
    // These are the corners of the part that was walked, leaving out column 0, where the walk
    // starts before any read, and column 55, which it does not reach.
    for (auto [x, y] : {std::pair{1, 0}, {54, 0}, {54, 55}, {1, 55}}) {
        const uint32_t c = p.colorAt(x, y);
        EXPECT_TRUE(c == 0x0000FF || c == 0xFF0000) << x << "," << y << " " << std::hex << c;
    }
}

struct ProgressLog {
    std::vector<LumProgress> reports;
    // A static member can be passed as a plain function pointer, and the log's address returns
    // through the user field. Each report is stored by value so that it can be examined after the
    // call.
    static void record(LumProgress* p) { reinterpret_cast<ProgressLog*>(p->user)->reports.push_back(*p); }
};

TEST(LumCopy, ReportsProgressAsCopyAndRotateAsRotate)
{
    Handle source = noisePicture(300, 200, 24, 9);
    LumTransform t = wholeTransform(source.get(), 0.5f, 0.5f);
    ASSERT_EQ(lumCopy(0, 4, &t, source.get(), nullptr, nullptr), 0);
    Handle out(lumCreateImage(0, t.outWidth, t.outHeight, 24, 0));
    ProgressLog log;
    LumCallback callback{};
    callback.function.progress = ProgressLog::record;
    callback.user = reinterpret_cast<uint64_t>(&log);
    ASSERT_EQ(lumCopy(0, 0, &t, source.get(), out.get(), &callback), 0);
    ASSERT_GE(log.reports.size(), 3u);
    // The upper limit shows that progress is reported in steps and not for each of the 15000
    // pixels.
    EXPECT_LE(log.reports.size(), 53u);
    EXPECT_EQ(log.reports.front().kind, LUM_PROGRESS_COPY);
    EXPECT_EQ(log.reports.front().current, 0);
    // A copy counts the pixels of its destination: 300 by 200 at half scale is 150 by 100.
    EXPECT_EQ(log.reports.front().total, 150 * 100);
    EXPECT_EQ(log.reports.back().current, log.reports.back().total);

    log.reports.clear();
    int32_t angle = 30;
    ASSERT_EQ(lumRotate(0, 0, &angle, source.get(), &callback), 0);
    EXPECT_EQ(log.reports.front().kind, LUM_PROGRESS_ROTATE);
    // A rotation is expected to count the 300 by 200 pixels of the picture before the turn, not
    // those of the larger result.
    EXPECT_EQ(log.reports.front().total, 300 * 200);
}

// The fast arrangement against the plain rule.
TEST(GeometricCopy, MatchesThePlainRuleOnRandomPictures)
{
    // The fixed seed repeats the same number sequence on each run, and the trace below names the
    // trial that failed.
    std::mt19937 random(20261218);
    const float scales[] = {1.0f, 0.3f, 0.5f, 0.731f, 1.5f, 2.0f, 3.0f, -0.5f, -1.0f};
    // Zero is listed three times so that unturned copies come up more often than any single other
    // angle.
    const int32_t angles[] = {0, 0, 0, 90, 45, -30, 180, 271};
    const uint32_t modes[] = {0, 0x100, 0x200, 0x400, 0x800, 1, 2, 3, 0x603, 0x80000100};
    for (int trial = 0; trial < 160; ++trial) {
        const int32_t depth = trial % 3 == 0 ? 32 : 24;
        const int32_t w = 1 + int32_t(random() % 37), h = 1 + int32_t(random() % 29);
        Handle source = noisePicture(w, h, depth, uint32_t(trial));
        LumTransform t =
            wholeTransform(source.get(), scales[random() % 9], scales[random() % 9], angles[random() % 8]);
        // Every fourth trial takes a rectangle 1 to 40 pixels wide and high from a random starting
        // point, so reads beyond the picture are exercised.
        if (trial % 4 == 1) {
            // A source rectangle that starts inside and ends past the picture.
            t.left = int32_t(random() % uint32_t(w));
            t.top = int32_t(random() % uint32_t(h));
            t.right = t.left + 1 + int32_t(random() % 40);
            t.bottom = t.top + 1 + int32_t(random() % 40);
        }
        // Offsets from -3 to 3 cut rows and columns off at either side of the destination.
        t.destX = int32_t(random() % 7) - 3;
        t.destY = int32_t(random() % 7) - 3;
        const uint32_t mode = modes[random() % 10];
        SCOPED_TRACE(testing::Message()
                     << "trial " << trial << " " << w << "x" << h << "x" << depth << " scale " << t.scaleX
                     << "," << t.scaleY << " angle " << t.angle << " mode " << std::hex << mode);
        const auto geometry = measureGeometry(t);
        // A rectangle one pixel wide or high has no extent and cannot be measured, so such trials
        // are skipped.
        if (!geometry)
            continue;
        // Both destinations start with the same noise, which gives the combining modes equal
        // colours to work on. The two extra columns and the extra row reveal writes outside the
        // copy's area.
        Handle fast = noisePicture(geometry->outWidth + 2, geometry->outHeight + 1, depth, 99);
        Handle plain = noisePicture(geometry->outWidth + 2, geometry->outHeight + 1, depth, 99);
        ProgressReporter none(nullptr, 0, 0);
        ASSERT_EQ(geometricCopy(pictureIn(source.get()), pictureIn(fast.get()), mode, t, none), 0);
        referenceCopy(pictureIn(source.get()), pictureIn(plain.get()), mode, t);
        ASSERT_EQ(colours(pictureIn(fast.get())), colours(pictureIn(plain.get())));
        // Alpha is compared separately at 32 bits, so that a copy treating it differently from the
        // model is noticed.
        if (depth == 32) {
            ASSERT_EQ(alphas(pictureIn(fast.get())), alphas(pictureIn(plain.get())));
        }
    }
}

TEST(GeometricCopy, LargeCopiesSplitIntoBandsMatchThePlainRule)
{
    // Big enough to be shared between threads: reductions (each source row
    // pair read once), enlargements and mild reductions (blends of a source
    // row reused by the next destination row), mirrored and finished copies,
    // a destination offset that cuts rows and columns off.
    struct Case {
        int32_t width, height, depth;
        float scaleX, scaleY;
        uint32_t mode;
        int32_t destX, destY;
    } cases[] = {
        {1500, 1100, 24, 0.3f, 0.3f, 0, 0, 0},
        {1800, 1200, 24, 0.5556f, 0.5556f, 0, 0, 0},
        {400, 300, 24, 2.5f, 1.7f, 0, -3, 5},
        {900, 700, 32, 0.731f, 0.9f, 0x200, 0, 0},
        {700, 500, 24, 0.9f, 0.9f, 0x403, 2, -1},
        {600, 400, 32, 1.25f, 1.25f, 0x800, 0, 0},
        // Strong reductions, whose groups of eight columns reach past 128
        // source bytes (their pixels are gathered first), mirrored too.
        {1500, 1100, 24, 0.12f, 0.15f, 0, 0, 0},
        {900, 700, 32, -0.14f, 0.2f, 0, 0, 0},
        {1200, 300, 24, -0.4f, 0.6f, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.depth << " scale "
                                        << c.scaleX << "," << c.scaleY << " mode " << std::hex << c.mode);
        Handle source = noisePicture(c.width, c.height, c.depth, uint32_t(c.width));
        LumTransform t = wholeTransform(source.get(), c.scaleX, c.scaleY);
        // With offsets (-3, 5) the first three columns fall off the left side and the last five
        // rows off the bottom, since the destination is exactly the measured size.
        t.destX = c.destX;
        t.destY = c.destY;
        const auto geometry = measureGeometry(t);
        // A case that cannot be measured is a failure here, not a trial to skip, because the cases
        // are chosen by hand.
        ASSERT_TRUE(geometry);
        Handle fast = noisePicture(geometry->outWidth, geometry->outHeight, c.depth, 5);
        Handle plain = noisePicture(geometry->outWidth, geometry->outHeight, c.depth, 5);
        ProgressReporter none(nullptr, 0, 0);
        ASSERT_EQ(geometricCopy(pictureIn(source.get()), pictureIn(fast.get()), c.mode, t, none), 0);
        referenceCopy(pictureIn(source.get()), pictureIn(plain.get()), c.mode, t);
        ASSERT_EQ(colours(pictureIn(fast.get())), colours(pictureIn(plain.get())));
        if (c.depth == 32) {
            ASSERT_EQ(alphas(pictureIn(fast.get())), alphas(pictureIn(plain.get())));
        }
    }
}

// Each thread keeps the helpers that take its bands: copies from two
// threads at once, and from threads that end (their helpers with them).
TEST(GeometricCopy, BandsFromSeveralThreadsMatchThePlainRule)
{
    Handle source = noisePicture(1300, 900, 24, 77);
    LumTransform t = wholeTransform(source.get(), 0.6945f, 0.6945f);
    const auto geometry = measureGeometry(t);
    ASSERT_TRUE(geometry);
    Handle plain = noisePicture(geometry->outWidth, geometry->outHeight, 24, 5);
    // The expected picture is computed once, before any thread starts. Afterwards the threads only
    // read it and the source.
    referenceCopy(pictureIn(source.get()), pictureIn(plain.get()), 0, t);
    auto copies = [&] {
        for (int i = 0; i < 3; ++i) {
            // Each pass writes into a destination of its own, so the two threads share no output.
            Handle fast = noisePicture(geometry->outWidth, geometry->outHeight, 24, 5);
            ProgressReporter none(nullptr, 0, 0);
            ASSERT_EQ(geometricCopy(pictureIn(source.get()), pictureIn(fast.get()), 0, t, none), 0);
            ASSERT_EQ(colours(pictureIn(fast.get())), colours(pictureIn(plain.get())));
        }
    };
    // The second round starts new threads after those of the first have ended, so copies are
    // tested once more after that.
    for (int round = 0; round < 2; ++round) {
        std::thread first(copies), second(copies);
        // Both joins are needed before the round ends: the lambda refers to local variables, and
        // destroying a running std::thread terminates the program.
        first.join();
        second.join();
    }
}

TEST(GeometricCopy, CopiesOntoItselfByTheRule)
{
    Handle a = noisePicture(23, 19, 24, 11);
    Handle b = noisePicture(23, 19, 24, 11);
    LumTransform t = wholeTransform(a.get(), 0.6f, 0.8f);
    // With this offset the copy overwrites pixels that it reads later. Point (0, 0) writes pixel
    // (3, 2), and point (2, 1), which maps back to about (3.33, 1.25), blends rows 1 and 2 and
    // reads it again. The result therefore depends on the order of the walk, and geometricCopy has
    // to keep the model's order here.
    t.destX = 3;
    t.destY = 2;
    ProgressReporter none(nullptr, 0, 0);
    ASSERT_EQ(geometricCopy(pictureIn(a.get()), pictureIn(a.get()), 0, t, none), 0);
    referenceCopy(pictureIn(b.get()), pictureIn(b.get()), 0, t);
    EXPECT_EQ(colours(pictureIn(a.get())), colours(pictureIn(b.get())));
}

} // namespace
} // namespace lumora::test

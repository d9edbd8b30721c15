// The geometric procedure. The rule it implements, per grid point in walking
// order (columns X0..X1, each from row Y0 to Y1):
//   u = (X cos a + Y sin a) * (1/sx), v = (Y cos a - X sin a) * (1/sy), the two
//   reciprocals in single precision; sample the source there (a sample outside
//   the source takes the colour read last, in walking order); combine with the
//   destination by the raster operation; invert; tone sepia; write.
//
// The plain path below is that rule point by point. The axis-aligned path is a
// faster arrangement of the same arithmetic for the common case (angle 0,
// every sample of a column inside the source): there a column's colours do not
// depend on the colour read last, so those columns are filled row by row, and
// only the colour they leave behind is carried into the next column. Their
// bilinear rows go through the row kernels of geometry_rows.h, and a large
// copy shares its rows between threads (the rows do not depend on each other).
#include "geometry/geometry.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <thread>
#include <vector>

#include "geometry/geometry_rows.h"
#include "load/orientation.h"
#include "threads/kept_helpers.h"

namespace lumora {

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;

enum : uint32_t {
    kNearest = 0x100,
    kMirror = 0x200,
    kInvert = 0x400,
    kSepia = 0x800,
};

struct Bgr {
    uint8_t blue = 0, green = 0, red = 0;
};

// Combination, inversion and toning after sampling, in that order.
struct Finisher {
    uint32_t rasterOperation;
    bool invert;
    bool sepia;

    Bgr operator()(Bgr c, Bgr existing) const
    {
        switch (rasterOperation) {
        case 1:
            c = {uint8_t(c.blue & existing.blue), uint8_t(c.green & existing.green),
                 uint8_t(c.red & existing.red)};
            break;
        case 2:
            c = {uint8_t(c.blue | existing.blue), uint8_t(c.green | existing.green),
                 uint8_t(c.red | existing.red)};
            break;
        case 3:
            c = {uint8_t(c.blue ^ existing.blue), uint8_t(c.green ^ existing.green),
                 uint8_t(c.red ^ existing.red)};
            break;
        default:
            break;
        }
        if (invert)
            c = {uint8_t(255 - c.blue), uint8_t(255 - c.green), uint8_t(255 - c.red)};
        if (sepia) {
            const int32_t y = int32_t(0.2989 * c.red + 0.5866 * c.green + 0.1145 * c.blue);
            c = {uint8_t(y * 145 / 255), uint8_t(y * 200 / 255), uint8_t(y * 240 / 255)};
        }
        return c;
    }
    bool combines() const { return rasterOperation >= 1 && rasterOperation <= 3; }
};

// Reading and writing pixels of a deeper-than-8-bit picture.
inline Bgr readPixel(const Picture& p, int32_t x, int32_t y)
{
    const uint32_t c = p.colorAt(x, y);
    return {blueOf(c), greenOf(c), redOf(c)};
}
inline void writePixel(Picture& p, int32_t x, int32_t y, Bgr c)
{
    p.setColorAt(x, y, packColor(c.red, c.green, c.blue));
}

// The interpolation as the rule writes it; values outside 0..255 (possible
// only for extrapolated samples left of or above the source, where fx or fy
// is negative) are clamped rather than wrapped.
inline uint8_t blend(double s00, double s10, double s01, double s11, double fx, double gx, double fy,
                     double gy)
{
    const double value = (s01 * gx + s11 * fx) * fy + (s00 * gx + s10 * fx) * gy;
    const int32_t truncated = int32_t(value);
    return uint8_t(truncated < 0 ? 0 : truncated > 255 ? 255 : truncated);
}

inline Bgr blendPixel(Bgr s00, Bgr s10, Bgr s01, Bgr s11, double fx, double gx, double fy, double gy)
{
    return {blend(s00.blue, s10.blue, s01.blue, s11.blue, fx, gx, fy, gy),
            blend(s00.green, s10.green, s01.green, s11.green, fx, gx, fy, gy),
            blend(s00.red, s10.red, s01.red, s11.red, fx, gx, fy, gy)};
}

struct Walk {
    const Picture* source; // null while a streamed copy is planned (its rows arrive later)
    Picture& destination;
    const LumTransform& t;
    const Geometry& g;
    uint32_t mode;
    float reciprocalX, reciprocalY;
    bool mirror;

    double u(int32_t X, int32_t Y) const
    {
        return (double(X) * g.cosine + double(Y) * g.sine) * double(reciprocalX);
    }
    double v(int32_t X, int32_t Y) const
    {
        return (double(Y) * g.cosine - double(X) * g.sine) * double(reciprocalY);
    }
    int32_t destinationColumn(int32_t X) const { return t.destX + (mirror ? g.x1 - X : X - g.x0); }
    int32_t destinationRow(int32_t Y) const { return t.destY + (Y - g.y0); }
};

// trunc() into 32 bits for coordinates that may lie far outside the picture.
inline int32_t truncateCoordinate(double value)
{
    if (!(value > -2147483648.0))
        return INT32_MIN;
    if (value >= 2147483647.0)
        return INT32_MAX;
    return int32_t(value);
}

void copyPaletted(const Walk& w, ProgressReporter& progress)
{
    const Picture& s = *w.source;
    Picture& d = w.destination;
    for (int i = 0; i < s.paletteSize(); ++i) {
        PaletteEntry e = s.palette()[i];
        if (w.mode & kSepia) {
            const int32_t y = int32_t(0.5866 * e.green + 0.2989 * e.red + 0.1145 * e.blue);
            e.red = uint8_t(y * 240 / 255);
            e.green = uint8_t(y * 200 / 255);
            e.blue = uint8_t(y * 145 / 255);
        }
        if (w.mode & kInvert) {
            e.red = uint8_t(255 - e.red);
            e.green = uint8_t(255 - e.green);
            e.blue = uint8_t(255 - e.blue);
        }
        d.palette()[i] = e;
    }
    for (int32_t X = w.g.x0; X <= w.g.x1; ++X) {
        const int32_t dx = w.destinationColumn(X);
        for (int32_t Y = w.g.y0; Y <= w.g.y1; ++Y) {
            const int32_t sx = truncateCoordinate(w.u(X, Y));
            const int32_t sy = truncateCoordinate(w.v(X, Y));
            const uint32_t index = s.contains(sx, sy) ? s.indexAt(sx, sy) : 0;
            const int32_t dy = w.destinationRow(Y);
            if (d.contains(dx, dy))
                d.setIndexAt(dx, dy, index);
            progress.advance();
        }
    }
}

// Pixel access of the sampler: through the picture's colour helpers for any
// depth, or straight from the rows for 24 and 32 bits.
struct AnyDepth {
    static Bgr read(const Picture& p, int32_t x, int32_t y) { return readPixel(p, x, y); }
    static void write(Picture& p, int32_t x, int32_t y, Bgr c) { writePixel(p, x, y, c); }
};
template <int Bytes>
struct Direct {
    static Bgr read(const Picture& p, int32_t x, int32_t y)
    {
        const uint8_t* q = p.row(y) + size_t(x) * Bytes;
        return {q[0], q[1], q[2]};
    }
    static void write(Picture& p, int32_t x, int32_t y, Bgr c)
    {
        uint8_t* q = p.row(y) + size_t(x) * Bytes;
        q[0] = c.blue;
        q[1] = c.green;
        q[2] = c.red;
    }
};

// Samples of one grid point by the rule, through the last-read colour.
template <typename Access = AnyDepth>
struct Sampler {
    const Picture& source;
    int32_t rectWidth, rectHeight;
    bool bilinear;
    Bgr last{};

    Bgr read(int32_t x, int32_t y)
    {
        if (source.contains(x, y))
            last = Access::read(source, x, y);
        return last;
    }

    Bgr sample(double u, double v)
    {
        const int32_t x0 = truncateCoordinate(u);
        const int32_t y0 = truncateCoordinate(v);
        if (!bilinear)
            return read(x0, y0);
        const int32_t xa = (int64_t(x0) + 1 >= rectWidth) ? x0 - 1 : x0;
        const int32_t ya = (int64_t(y0) + 1 >= rectHeight) ? y0 - 1 : y0;
        const Bgr s00 = read(xa, ya);
        const Bgr s10 = read(xa + 1, ya);
        const Bgr s01 = read(xa, ya + 1);
        const Bgr s11 = read(xa + 1, ya + 1);
        const double fx = u - std::trunc(u);
        const double fy = v - std::trunc(v);
        return blendPixel(s00, s10, s01, s11, fx, 1 - fx, fy, 1 - fy);
    }
};

template <typename Access>
void walkPlainColumn(const Walk& w, Sampler<Access>& sampler, const Finisher& finish, int32_t X,
                     ProgressReporter& progress)
{
    Picture& d = w.destination;
    const int32_t dx = w.destinationColumn(X);
    const bool columnInside = dx >= 0 && dx < d.width();
    for (int32_t Y = w.g.y0; Y <= w.g.y1; ++Y) {
        Bgr c = sampler.sample(w.u(X, Y), w.v(X, Y));
        const int32_t dy = w.destinationRow(Y);
        const bool inside = columnInside && dy >= 0 && dy < d.height();
        if (finish.combines())
            c = finish(c, inside ? Access::read(d, dx, dy) : Bgr{});
        else
            c = finish(c, Bgr{});
        if (inside)
            Access::write(d, dx, dy, c);
        progress.advance();
    }
}

template <typename Access>
void walkPlain(const Walk& w, Sampler<Access>& sampler, const Finisher& finish, ProgressReporter& progress)
{
    for (int32_t X = w.g.x0; X <= w.g.x1; ++X)
        walkPlainColumn(w, sampler, finish, X, progress);
}

// Per-column or per-row sampling positions of an axis-aligned walk.
struct Axis {
    int32_t first = 0;   // xa (or the nearest x) of the column
    double fraction = 0; // fx
    double rest = 1;     // 1 - fx
};

Axis axisSample(double position, int32_t rectExtent, bool bilinear)
{
    Axis a;
    const int32_t p0 = truncateCoordinate(position);
    if (!bilinear) {
        a.first = p0;
        return a;
    }
    a.first = (int64_t(p0) + 1 >= rectExtent) ? p0 - 1 : p0;
    a.fraction = position - std::trunc(position);
    a.rest = 1 - a.fraction;
    return a;
}

// Where the bilinear rows find the source's rows: the picture itself, or the
// ring of rows a streamed copy is fed through (row y in slot y mod slots).
struct SourceRows {
    const uint8_t* base;
    int32_t rowBytes;
    int32_t slots;

    explicit SourceRows(const Picture& picture)
        : base(picture.pixels()), rowBytes(picture.stride()), slots(picture.height())
    {
    }
    SourceRows(const uint8_t* ring, int32_t stride, int32_t ringRows)
        : base(ring), rowBytes(stride), slots(ringRows)
    {
    }
    const uint8_t* row(int32_t y) const { return base + size_t(y % slots) * size_t(rowBytes); }
    int32_t stride() const { return rowBytes; }
};

template <int Bytes>
inline Bgr at(const uint8_t* row, int32_t x)
{
    const uint8_t* p = row + size_t(x) * Bytes;
    return {p[0], p[1], p[2]};
}

// The columns of an axis-aligned bilinear walk that are clean and land
// inside the destination, in column order: what the row kernels read.
struct ActiveColumns {
    std::vector<int32_t> sourceOffsets;      // byte offset of xa in a source row
    std::vector<double> fractions, rests;    // fx, 1 - fx
    std::vector<int32_t> destinationOffsets; // byte offset of the destination column
    std::vector<ColumnGroup> groups;         // planColumnGroups of the source offsets
};

template <int Bytes>
ActiveColumns activeColumns(const Walk& w, const std::vector<Axis>& columns,
                            const std::vector<uint8_t>& clean, int32_t destinationWidth)
{
    ActiveColumns a;
    for (size_t c = 0; c < columns.size(); ++c) {
        const int32_t dx = w.destinationColumn(w.g.x0 + int32_t(c));
        if (!clean[c] || dx < 0 || dx >= destinationWidth)
            continue;
        a.sourceOffsets.push_back(columns[c].first * Bytes);
        a.fractions.push_back(columns[c].fraction);
        a.rests.push_back(columns[c].rest);
        a.destinationOffsets.push_back(dx * Bytes);
    }
    a.groups = planColumnGroups(a.sourceOffsets.data(), int32_t(a.sourceOffsets.size()), Bytes);
    return a;
}

// Where blended rows go: straight into the destination picture's rows.
struct PictureRowsOut {
    Picture& picture;
    int32_t height() const { return picture.height(); }
    uint8_t* row(int32_t y) { return picture.row(y); }
    void written(int32_t) {}
};

// Bilinear rows r0..r1-1 of the clean columns. The horizontal blends of the
// last two source rows read are kept: a destination row whose source rows
// were already blended (every row of an enlargement, often the top row of a
// reduction) only blends vertically.
template <int Bytes, typename Out = PictureRowsOut>
void blendCleanRows(const Walk& w, const Finisher& finish, const ActiveColumns& a,
                    const std::vector<Axis>& rows, const SourceRows& s, int32_t r0, int32_t r1, Out d)
{
    const int32_t n = int32_t(a.sourceOffsets.size());
    // Four doubles a column, the columns rounded up to whole groups of eight
    // (the layout of the AVX-512 kernels).
    const size_t blendSize = (size_t(n) + 7) / 8 * 32;
    std::vector<double> blends[2] = {std::vector<double>(blendSize), std::vector<double>(blendSize)};
    int32_t blendedRow[2] = {-1, -1};
    std::vector<uint8_t> bgr(size_t(n) * 3);
    const bool finishing = finish.combines() || finish.invert || finish.sepia;
    auto blended = [&](int32_t y, int32_t keep) {
        for (int32_t i = 0; i < 2; ++i)
            if (blendedRow[i] == y)
                return i;
        const int32_t slot = keep == 0 ? 1 : 0;
        blendRowHorizontally(s.row(y), a.sourceOffsets.data(), a.groups.data(), a.fractions.data(),
                             a.rests.data(), n, Bytes, s.stride(), blends[slot].data());
        blendedRow[slot] = y;
        return slot;
    };
    // Without finishing and with the columns side by side (no mirror), the
    // kernels write straight into the destination row.
    bool contiguous = !finishing && n > 0;
    for (int32_t k = 1; contiguous && k < n; ++k)
        contiguous = a.destinationOffsets[size_t(k)] == a.destinationOffsets[size_t(k - 1)] + Bytes;
    for (int32_t r = r0; r < r1; ++r) {
        const int32_t dy = w.destinationRow(w.g.y0 + r);
        if (dy < 0 || dy >= d.height())
            continue;
        const Axis& ry = rows[size_t(r)];
        uint8_t* out = d.row(dy);
        uint8_t* target = contiguous ? out + a.destinationOffsets[0] : bgr.data();
        const int32_t step = contiguous ? Bytes : 3;
        const bool topKept = blendedRow[0] == ry.first || blendedRow[1] == ry.first;
        const bool bottomKept = blendedRow[0] == ry.first + 1 || blendedRow[1] == ry.first + 1;
        // Keep the horizontal blends only where a row reads them again.
        const bool nextShares = r + 1 < r1 && rows[size_t(r + 1)].first <= ry.first + 1 &&
                                rows[size_t(r + 1)].first + 1 >= ry.first;
        if (!topKept && !bottomKept && !nextShares) {
            blendRowPair(s.row(ry.first), s.row(ry.first + 1), a.sourceOffsets.data(), a.groups.data(),
                         a.fractions.data(), a.rests.data(), n, Bytes, s.stride(), ry.fraction, ry.rest, step,
                         target);
        } else {
            const int32_t bottomCached = blendedRow[0] == ry.first + 1   ? 0
                                         : blendedRow[1] == ry.first + 1 ? 1
                                                                         : -1;
            const int32_t top = blended(ry.first, bottomCached);
            const int32_t bottom = blended(ry.first + 1, top);
            blendRowsVertically(blends[top].data(), blends[bottom].data(), ry.fraction, ry.rest, n, step,
                                target);
        }
        for (int32_t k = 0; !contiguous && k < n; ++k) {
            uint8_t* p = out + a.destinationOffsets[size_t(k)];
            Bgr value{bgr[size_t(3 * k)], bgr[size_t(3 * k + 1)], bgr[size_t(3 * k + 2)]};
            if (finishing)
                value = finish(value, Bgr{p[0], p[1], p[2]});
            p[0] = value.blue;
            p[1] = value.green;
            p[2] = value.red;
        }
        d.written(dy);
    }
}

// Destination rows are independent of each other here, so a large copy is
// split into bands of rows, one per thread (the calling thread's kept
// helpers), all done before returning.
// Bands below this many pixels are not worth a thread.
constexpr int64_t kPixelsPerBand = 1 << 17;

template <int Bytes>
void blendCleanRowsInBands(const Walk& w, const Finisher& finish, const ActiveColumns& a,
                           const std::vector<Axis>& rows)
{
    const int32_t rowCount = int32_t(rows.size());
    const int64_t pixels = int64_t(a.sourceOffsets.size()) * rowCount;
    const int64_t hardware = usableProcessors();
    const SourceRows source(*w.source);
    const int32_t bands =
        int32_t(std::clamp<int64_t>(pixels / kPixelsPerBand, 1, std::min<int64_t>(hardware, 8)));
    auto bandStart = [&](int32_t band) { return int32_t(int64_t(rowCount) * band / bands); };
    // A band that runs out of memory says so; the calling thread throws
    // once every band is done.
    std::atomic<bool> outOfMemory{false};
    const std::function<void(int32_t)> band = [&](int32_t b) {
        try {
            blendCleanRows<Bytes>(w, finish, a, rows, source, bandStart(b), bandStart(b + 1),
                                  PictureRowsOut{w.destination});
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        }
    };
    runOnKeptHelpers(bands, band);
    if (outOfMemory)
        throw std::bad_alloc();
}

// Fills the clean columns (every sample inside the source) row by row.
template <int Bytes>
void fillCleanColumns(const Walk& w, const Finisher& finish, bool bilinear, const std::vector<Axis>& columns,
                      const std::vector<Axis>& rows, const std::vector<uint8_t>& clean)
{
    if (bilinear) {
        blendCleanRowsInBands<Bytes>(w, finish,
                                     activeColumns<Bytes>(w, columns, clean, w.destination.width()), rows);
        return;
    }
    const Picture& s = *w.source;
    Picture& d = w.destination;
    const int32_t columnCount = w.g.x1 - w.g.x0 + 1;
    for (int32_t r = 0; r <= w.g.y1 - w.g.y0; ++r) {
        const int32_t dy = w.destinationRow(w.g.y0 + r);
        if (dy < 0 || dy >= d.height())
            continue;
        const uint8_t* top = s.row(rows[size_t(r)].first);
        uint8_t* out = d.row(dy);
        for (int32_t c = 0; c < columnCount; ++c) {
            if (!clean[size_t(c)])
                continue;
            const int32_t dx = w.destinationColumn(w.g.x0 + c);
            if (dx < 0 || dx >= d.width())
                continue;
            Bgr value = at<Bytes>(top, columns[size_t(c)].first);
            uint8_t* p = out + size_t(dx) * Bytes;
            if (finish.combines() || finish.invert || finish.sepia)
                value = finish(value, Bgr{p[0], p[1], p[2]});
            p[0] = value.blue;
            p[1] = value.green;
            p[2] = value.red;
        }
    }
}

// The sampling positions of an axis-aligned walk: u depends on X alone and v
// on Y alone, so they are worked out once per column and once per row. A
// column is clean when every one of its samples lies inside a source of the
// given size.
struct AxisPlan {
    std::vector<Axis> columns, rows;
    std::vector<uint8_t> clean;
    bool allClean = true;
};

AxisPlan planAxes(const Walk& w, int32_t rectWidth, int32_t rectHeight, int32_t sourceWidth,
                  int32_t sourceHeight, bool bilinear)
{
    const int32_t columnCount = w.g.x1 - w.g.x0 + 1;
    const int32_t rowCount = w.g.y1 - w.g.y0 + 1;
    AxisPlan plan;
    plan.columns.resize(static_cast<size_t>(columnCount));
    plan.rows.resize(static_cast<size_t>(rowCount));
    bool rowsInside = true;
    for (int32_t r = 0; r < rowCount; ++r) {
        plan.rows[size_t(r)] = axisSample(w.v(w.g.x0, w.g.y0 + r), rectHeight, bilinear);
        const int32_t y = plan.rows[size_t(r)].first;
        rowsInside = rowsInside && y >= 0 && y + (bilinear ? 1 : 0) < sourceHeight;
    }
    plan.clean.resize(static_cast<size_t>(columnCount));
    for (int32_t c = 0; c < columnCount; ++c) {
        plan.columns[size_t(c)] = axisSample(w.u(w.g.x0 + c, w.g.y0), rectWidth, bilinear);
        const int32_t x = plan.columns[size_t(c)].first;
        plan.clean[size_t(c)] = rowsInside && x >= 0 && x + (bilinear ? 1 : 0) < sourceWidth;
        plan.allClean = plan.allClean && plan.clean[size_t(c)];
    }
    return plan;
}

// Angle 0 and a source that is not the destination.
template <int Bytes>
void walkAxisAligned(const Walk& w, Sampler<Direct<Bytes>>& sampler, const Finisher& finish,
                     ProgressReporter& progress)
{
    const Picture& s = *w.source;
    const bool bilinear = sampler.bilinear;
    const int32_t columnCount = w.g.x1 - w.g.x0 + 1;
    const int32_t rowCount = w.g.y1 - w.g.y0 + 1;
    const AxisPlan plan = planAxes(w, sampler.rectWidth, sampler.rectHeight, s.width(), s.height(), bilinear);
    const std::vector<Axis>& columns = plan.columns;
    const std::vector<Axis>& rows = plan.rows;
    const std::vector<uint8_t>& clean = plan.clean;
    fillCleanColumns<Bytes>(w, finish, bilinear, columns, rows, clean);

    // In walking order: a clean column leaves behind its last sample read
    // (the lower right one of its last row); any other column runs the rule.
    const Axis& lastRow = rows.back();
    for (int32_t c = 0; c < columnCount; ++c) {
        if (clean[size_t(c)]) {
            const Axis& cx = columns[size_t(c)];
            sampler.last = bilinear ? readPixel(s, cx.first + 1, lastRow.first + 1)
                                    : readPixel(s, cx.first, lastRow.first);
            progress.advanceBy(rowCount);
        } else {
            walkPlainColumn(w, sampler, finish, w.g.x0 + c, progress);
        }
    }
}

} // namespace

std::optional<Geometry> measureGeometry(const LumTransform& t)
{
    Geometry g;
    const double a = double(t.angle) * kDegreesToRadians;
    g.cosine = std::cos(a);
    g.sine = std::sin(a);
    const double sx = t.scaleX, sy = t.scaleY;
    const double xs[4] = {double(t.left), double(t.right) - 1, double(t.right) - 1, double(t.left)};
    const double ys[4] = {double(t.top), double(t.top), double(t.bottom) - 1, double(t.bottom) - 1};
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        const double X = (xs[i] * g.cosine - ys[i] * g.sine) * sx;
        const double Y = (xs[i] * g.sine + ys[i] * g.cosine) * sy;
        if (i == 0 || X < minX)
            minX = X;
        if (i == 0 || X > maxX)
            maxX = X;
        if (i == 0 || Y < minY)
            minY = Y;
        if (i == 0 || Y > maxY)
            maxY = Y;
    }
    if (!(maxX - minX >= 1) || !(maxY - minY >= 1))
        return std::nullopt;
    // Sizes and grid coordinates must stay inside 32-bit integers.
    constexpr double kLimit = 1073741824.0;
    if (maxX - minX >= kLimit || maxY - minY >= kLimit || std::fabs(minX) >= kLimit ||
        std::fabs(maxX) >= kLimit || std::fabs(minY) >= kLimit || std::fabs(maxY) >= kLimit)
        return std::nullopt;
    g.outWidth = int32_t(maxX - minX) + 1;
    g.outHeight = int32_t(maxY - minY) + 1;
    g.x0 = int32_t(minX);
    g.x1 = int32_t(maxX);
    g.y0 = int32_t(minY);
    g.y1 = int32_t(maxY);
    return g;
}

int32_t geometricCopy(const Picture& source, Picture& destination, uint32_t mode,
                      const LumTransform& transform, ProgressReporter& progress)
{
    const auto geometry = measureGeometry(transform);
    if (!geometry)
        return 1;
    const Walk walk{&source,
                    destination,
                    transform,
                    *geometry,
                    mode,
                    1.0f / transform.scaleX,
                    1.0f / transform.scaleY,
                    (mode & kMirror) != 0};
    if (source.isPaletted()) {
        copyPaletted(walk, progress);
        return 0;
    }
    const bool identity = transform.angle == 0 && transform.scaleX == 1.0f && transform.scaleY == 1.0f;
    const int32_t rectWidth = transform.right - transform.left;
    const int32_t rectHeight = transform.bottom - transform.top;
    const bool bilinear = !identity && !(mode & kNearest);
    const Finisher finish{mode & 0xFF, (mode & kInvert) != 0, (mode & kSepia) != 0};

    // Reading straight from the rows needs the same layout on both sides; a
    // copy onto itself must see its own writes in walking order, which only
    // the point-by-point walk gives.
    const int32_t depth = source.bitsPerPixel();
    const bool direct = (depth == 24 || depth == 32) && destination.bitsPerPixel() == depth;
    const bool separate = &source != &destination;
    if (direct && depth == 24) {
        Sampler<Direct<3>> sampler{source, rectWidth, rectHeight, bilinear};
        if (transform.angle == 0 && separate)
            walkAxisAligned<3>(walk, sampler, finish, progress);
        else
            walkPlain(walk, sampler, finish, progress);
    } else if (direct) {
        Sampler<Direct<4>> sampler{source, rectWidth, rectHeight, bilinear};
        if (transform.angle == 0 && separate)
            walkAxisAligned<4>(walk, sampler, finish, progress);
        else
            walkPlain(walk, sampler, finish, progress);
    } else {
        Sampler<AnyDepth> sampler{source, rectWidth, rectHeight, bilinear};
        walkPlain(walk, sampler, finish, progress);
    }
    return 0;
}

// Where a streamed copy's rows go when the copy is wanted turned upright:
// rows of the stored (unturned) copy are blended into a strip and the strip,
// once full, is written to where its rows stand in the upright picture. A
// strip of rows is a run of columns of a quarter-turned picture, so the
// upright rows are written in runs of the strip's height rather than a pixel
// at a time, and no stored-size copy is ever made.
struct TurnedRowsOut {
    static constexpr int32_t kStripRows = 128;
    int32_t storedWidth, storedHeight, orientation;
    bool everyColumn; // the blend writes every pixel of a stored row
    Picture& upright;
    size_t stride = columnFriendlyStride(storedWidth);
    std::vector<uint8_t>& strip = stripFor(size_t(kStripRows) * stride);
    int32_t first = 0, count = 0;

    int32_t height() const { return storedHeight; }
    uint8_t* row(int32_t y)
    {
        if (count > 0 && y != first + count)
            flush();
        if (count == 0)
            first = y;
        uint8_t* out = strip.data() + size_t(y - first) * stride;
        // Pixels the blend leaves alone stay as a fresh picture has them.
        if (!everyColumn)
            std::memset(out, 0, stride);
        return out;
    }
    void written(int32_t)
    {
        if (++count == kStripRows)
            flush();
    }
    void flush()
    {
        placeStoredRows(strip.data(), stride, first, first + count, storedWidth, storedHeight, orientation,
                        upright);
        count = 0;
    }

    // Kept by each blending thread from one copy to the next.
    static std::vector<uint8_t>& stripFor(size_t bytes)
    {
        thread_local std::vector<uint8_t> kept;
        if (kept.size() < bytes)
            kept.resize(bytes);
        return kept;
    }
};

struct StreamedCopy::State {
    State(const LumTransform& t, const Geometry& g, Picture& destination)
        : transform(t), geometry(g), walk{nullptr, destination,     transform,       geometry,
                                          0,       1.0f / t.scaleX, 1.0f / t.scaleY, false}
    {
    }
    // The walk refers to these copies, not to the caller's.
    LumTransform transform;
    Geometry geometry;
    Walk walk;
    AxisPlan axes;
    ActiveColumns active;
    // Turned: the copy's rows are placed upright in the destination, whose
    // stored (unturned) size this is.
    int32_t orientation = 1, storedWidth = 0, storedHeight = 0;
    bool everyColumn = true;
};

StreamedCopy::StreamedCopy(std::unique_ptr<State> state) : state_(std::move(state)) {}
StreamedCopy::~StreamedCopy() = default;

std::unique_ptr<StreamedCopy> StreamedCopy::plan(int32_t sourceWidth, int32_t sourceHeight,
                                                 const LumTransform& transform, Picture& destination,
                                                 int32_t orientation)
{
    if (orientation < 2 || orientation > 8)
        orientation = 1;
    // Only the route geometricCopy takes for a plain bilinear copy of a whole
    // 24-bit picture at angle 0.
    const bool identity = transform.scaleX == 1.0f && transform.scaleY == 1.0f;
    if (transform.angle != 0 || identity || destination.bitsPerPixel() != 24 || transform.left != 0 ||
        transform.top != 0 || transform.right != sourceWidth || transform.bottom != sourceHeight)
        return nullptr;
    const auto geometry = measureGeometry(transform);
    if (!geometry)
        return nullptr;
    auto state = std::make_unique<State>(transform, *geometry, destination);
    state->axes = planAxes(state->walk, sourceWidth, sourceHeight, sourceWidth, sourceHeight, true);
    if (!state->axes.allClean)
        return nullptr;
    const bool swap = swapsAxes(orientation);
    state->orientation = orientation;
    state->storedWidth = swap ? destination.height() : destination.width();
    state->storedHeight = swap ? destination.width() : destination.height();
    state->active = activeColumns<3>(state->walk, state->axes.columns, state->axes.clean, state->storedWidth);
    const auto& offsets = state->active.destinationOffsets;
    for (size_t k = 0; state->everyColumn && k < offsets.size(); ++k)
        state->everyColumn = offsets[k] == int32_t(k * 3);
    state->everyColumn = state->everyColumn && offsets.size() == size_t(state->storedWidth);
    return std::unique_ptr<StreamedCopy>(new StreamedCopy(std::move(state)));
}

int32_t StreamedCopy::gridRows() const
{
    return int32_t(state_->axes.rows.size());
}

bool StreamedCopy::turned() const
{
    return state_->orientation != 1;
}

int32_t StreamedCopy::firstSourceRow(int32_t r) const
{
    return state_->axes.rows[size_t(r)].first;
}

int32_t StreamedCopy::lastSourceRow(int32_t r) const
{
    return state_->axes.rows[size_t(r)].first + 1;
}

int32_t StreamedCopy::gridColumns() const
{
    return int32_t(state_->active.sourceOffsets.size());
}

int32_t StreamedCopy::firstSourceColumn(int32_t c) const
{
    return state_->active.sourceOffsets[size_t(c)] / 3;
}

void StreamedCopy::blendRows(const uint8_t* ring, int32_t stride, int32_t ringRows, int32_t r0,
                             int32_t r1) const
{
    const Finisher plain{0, false, false};
    const State& st = *state_;
    const SourceRows source(ring, stride, ringRows);
    if (st.orientation == 1) {
        blendCleanRows<3>(st.walk, plain, st.active, st.axes.rows, source, r0, r1,
                          PictureRowsOut{st.walk.destination});
        return;
    }
    TurnedRowsOut out{st.storedWidth, st.storedHeight, st.orientation, st.everyColumn, st.walk.destination};
    blendCleanRows<3, TurnedRowsOut&>(st.walk, plain, st.active, st.axes.rows, source, r0, r1, out);
    out.flush();
}

} // namespace lumora

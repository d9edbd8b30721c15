// Transforms between two profiles, kept by the hash of both: building one
// (reading the profiles, tabulating curves) costs far more than converting a
// display copy, and a folder of pictures mostly shares a profile or two.
#include "colour/colour_match.h"

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include "colour/colour_rows.h"

namespace lumora::colour {

namespace {

uint64_t hashOf(ProfileBytes bytes)
{
    uint64_t hash = 0xcbf29ce484222325ull; // FNV-1a
    for (uint8_t b : bytes)
        hash = (hash ^ b) * 0x100000001b3ull;
    return hash ^ bytes.size();
}

struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

Profile openProfile(ProfileBytes bytes, std::initializer_list<cmsColorSpaceSignature> spaces)
{
    if (bytes.empty() || bytes.size() > UINT32_MAX)
        return nullptr;
    Profile profile(cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size())));
    // The header's colour space is any 32-bit value a file holds, seldom
    // one the enumeration names: compared as a number, never kept in one.
    if (profile) {
        const auto space = uint32_t(cmsGetColorSpace(profile.get()));
        if (std::none_of(spaces.begin(), spaces.end(),
                         [space](auto wanted) { return uint32_t(wanted) == space; }))
            profile.reset();
    }
    return profile;
}

// What each grey level becomes on the screen, blue, green and red.
using GreyLevels = std::array<std::array<uint8_t, 3>, 256>;

struct Transform {
    bool identity = false;
    std::unique_ptr<MatrixShaperTables> tables; // null: Little CMS converts
    // A grey source: the levels through Little CMS's general transform,
    // once; a picture is then one table read a byte.
    std::unique_ptr<GreyLevels> grey;
    cmsHTRANSFORM bgr = nullptr, bgra = nullptr;
    ~Transform()
    {
        if (bgr)
            cmsDeleteTransform(bgr);
        if (bgra)
            cmsDeleteTransform(bgra);
    }
};

bool colorantMatrix(cmsHPROFILE profile, double m[9])
{
    const cmsTagSignature tags[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
    for (int column = 0; column < 3; ++column) {
        const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, tags[column]));
        if (!xyz)
            return false;
        m[column] = xyz->X;
        m[3 + column] = xyz->Y;
        m[6 + column] = xyz->Z;
    }
    return true;
}

bool inverted(const double m[9], double out[9])
{
    const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                       m[2] * (m[3] * m[7] - m[4] * m[6]);
    if (!std::isfinite(det) || std::fabs(det) < 1e-9)
        return false;
    out[0] = (m[4] * m[8] - m[5] * m[7]) / det;
    out[1] = (m[2] * m[7] - m[1] * m[8]) / det;
    out[2] = (m[1] * m[5] - m[2] * m[4]) / det;
    out[3] = (m[5] * m[6] - m[3] * m[8]) / det;
    out[4] = (m[0] * m[8] - m[2] * m[6]) / det;
    out[5] = (m[2] * m[3] - m[0] * m[5]) / det;
    out[6] = (m[3] * m[7] - m[4] * m[6]) / det;
    out[7] = (m[1] * m[6] - m[0] * m[7]) / det;
    out[8] = (m[0] * m[4] - m[1] * m[3]) / det;
    return true;
}

// Target code (0..255) of a linear value through a reversed curve.
int codeOf(const cmsToneCurve* reverse, double linear)
{
    linear = linear < 0 ? 0 : linear > 1 ? 1 : linear;
    const double code = std::round(double(cmsEvalToneCurveFloat(reverse, float(linear))) * 255.0);
    return code < 0 ? 0 : code > 255 ? 255 : int(code);
}

struct CurveFreer {
    void operator()(cmsToneCurve* curve) const { cmsFreeToneCurve(curve); }
};
using OwnedCurve = std::unique_ptr<cmsToneCurve, CurveFreer>;

// Two matrix-shaper profiles as the one conversion Little CMS makes for
// them (colorants to the connection space and back, no black point
// compensation): source codes to linear light, a matrix from the source's
// linear channels to the target's, the target's curves reversed. Channels
// run blue, green, red, the order the bytes are in.
struct MatrixShaper {
    double matrix[3][3]; // [target channel][source channel]
    double linear[3][256];
    const cmsToneCurve* targetCurve[3];
    OwnedCurve reverse[3];
};

std::unique_ptr<MatrixShaper> matrixShaper(cmsHPROFILE source, cmsHPROFILE target)
{
    if (!cmsIsMatrixShaper(source) || !cmsIsMatrixShaper(target))
        return nullptr;
    double from[9], to[9], back[9];
    if (!colorantMatrix(source, from) || !colorantMatrix(target, to) || !inverted(to, back))
        return nullptr;
    auto m = std::make_unique<MatrixShaper>();
    // The colorant matrices run red, green, blue.
    for (int lane = 0; lane < 3; ++lane)
        for (int channel = 0; channel < 3; ++channel) {
            double sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += back[(2 - lane) * 3 + k] * from[k * 3 + (2 - channel)];
            m->matrix[lane][channel] = sum;
        }
    const cmsTagSignature curveTags[3] = {cmsSigBlueTRCTag, cmsSigGreenTRCTag, cmsSigRedTRCTag};
    for (int c = 0; c < 3; ++c) {
        const auto* in = static_cast<const cmsToneCurve*>(cmsReadTag(source, curveTags[c]));
        m->targetCurve[c] = static_cast<const cmsToneCurve*>(cmsReadTag(target, curveTags[c]));
        if (!in || !m->targetCurve[c])
            return nullptr;
        for (int v = 0; v < 256; ++v)
            m->linear[c][v] = cmsEvalToneCurveFloat(in, float(v / 255.0));
        for (int earlier = 0; earlier < c && !m->reverse[c]; ++earlier)
            if (m->targetCurve[earlier] == m->targetCurve[c])
                m->reverse[c].reset(cmsDupToneCurve(m->reverse[earlier].get()));
        if (!m->reverse[c])
            m->reverse[c].reset(cmsReverseToneCurve(m->targetCurve[c]));
        if (!m->reverse[c])
            return nullptr;
    }
    return m;
}

// The least and the most one source channel's codes add to a target
// channel's linear light.
void termRange(const MatrixShaper& m, int lane, int channel, double& least, double& most)
{
    least = HUGE_VAL;
    most = -HUGE_VAL;
    for (int v = 0; v < 256; ++v) {
        const double term = m.matrix[lane][channel] * m.linear[channel][v];
        least = std::min(least, term);
        most = std::max(most, term);
    }
}

// Whether the conversion gives back every colour as it came: a camera's
// sRGB profile (and most tagged photos carry one) shown on an sRGB screen,
// where the two profiles differ in their bytes but not in what they do.
// For each code of a channel, the channel's light lies between its own
// term plus the other two channels' least and its own term plus their
// most; when the target's (monotonic) curve gives the code back at both
// ends, it does for every colour with that code. Decided on the real
// values, before any table is built: a few thousand curve evaluations
// where walking all 16.7 million colours took tens of milliseconds.
bool leavesEveryColour(const MatrixShaper& m)
{
    for (int lane = 0; lane < 3; ++lane) {
        if (!cmsIsToneCurveMonotonic(m.targetCurve[lane]))
            return false;
        double othersLeast = 0, othersMost = 0;
        for (int c = 0; c < 3; ++c)
            if (c != lane) {
                double least, most;
                termRange(m, lane, c, least, most);
                othersLeast += least;
                othersMost += most;
            }
        for (int v = 0; v < 256; ++v) {
            const double own = m.matrix[lane][lane] * m.linear[lane][v];
            if (codeOf(m.reverse[lane].get(), own + othersLeast) != v ||
                codeOf(m.reverse[lane].get(), own + othersMost) != v)
                return false;
        }
    }
    return true;
}

// The lanes' fixed-point scale and bias: a lane holds (linear - floor) *
// scale, the same floor and scale for all three so that channels sharing
// a curve share a table.
struct LaneScale {
    double floor = 0, scale = 0;
};

// Fills one output table. A lane's sum is three rounded entries, so it is
// within 1.5 of the exact value times the scale: an entry stands for every
// linear value whose sum, give or take that, lands on it. It takes the
// code halfway between those of the ends of that window (the code of its
// middle when they are one apart), so it is at most one code from each
// value's own code as long as the ends are at most two codes apart. False
// when some window is wider than that (a steep curve on lanes spread too
// thin): the tables would not be accurate enough.
bool fillOutput(const cmsToneCurve* reverse, const LaneScale& lanes, int fraction, int entries,
                uint8_t* output)
{
    const double step = 1.0 / lanes.scale, entry = double(1 << fraction);
    const auto codeAt = [&](double sum) { return codeOf(reverse, lanes.floor + sum * step); };
    int low = codeAt(-1.5);
    // Whole lanes' windows overlap, each entry's low end the high end of
    // the entry two before: the next two low ends, so that each point is
    // evaluated once.
    int nextLows[2] = {codeAt(-0.5), codeAt(0.5)};
    for (int i = 0; i < entries; ++i) {
        const int high = codeAt((i + 1) * entry + 0.5);
        if (std::abs(high - low) > 2)
            return false;
        // Where a code boundary falls inside the window, the code of its
        // middle: the value nearest most of the window, and what keeps a
        // pair of profiles that nearly agree giving every code back.
        output[i] = uint8_t(high - low == 1 ? codeAt(i * entry + (entry - 1) / 2) : (low + high) / 2);
        if (fraction == 0) {
            low = nextLows[0];
            nextLows[0] = nextLows[1];
            nextLows[1] = high;
        } else {
            low = codeAt((i + 1) * entry - 1.5);
        }
    }
    return true;
}

// The conversion tabulated for the row kernel in one layout of the lanes.
// Null when the matrix spreads the lanes too far for one code of accuracy.
std::unique_ptr<MatrixShaperTables> matrixShaperTables(const MatrixShaper& m, Lanes layout)
{
    const int bits = laneBits(layout);
    const uint64_t laneMask = (uint64_t(1) << bits) - 1;
    // Each term biased by its least value, so every entry is non-negative;
    // the first channel's terms also carry the difference between the
    // lane's floor and the common one.
    double least[3][3], laneFloor[3], laneTop[3];
    for (int lane = 0; lane < 3; ++lane) {
        laneFloor[lane] = laneTop[lane] = 0;
        for (int c = 0; c < 3; ++c) {
            double most;
            termRange(m, lane, c, least[lane][c], most);
            laneFloor[lane] += least[lane][c];
            laneTop[lane] += most;
        }
    }
    LaneScale lanes;
    lanes.floor = std::min({laneFloor[0], laneFloor[1], laneFloor[2]});
    const double span = std::max({laneTop[0], laneTop[1], laneTop[2]}) - lanes.floor;
    if (!std::isfinite(span) || span <= 0 || span > 4.0)
        return nullptr;
    // Every lane's sum below the next lane (whole lanes: below half of
    // it) with room for the three roundings.
    const uint64_t sumMost = layout == Lanes::Whole ? kWholeLaneEntries - 1 : laneMask;
    lanes.scale = double(sumMost - 2) / span;
    auto tables = std::make_unique<MatrixShaperTables>();
    tables->lanes = layout;
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v) {
            uint64_t packed = 0;
            for (int lane = 0; lane < 3; ++lane) {
                double biased = m.matrix[lane][c] * m.linear[c][v] - least[lane][c];
                if (c == 0)
                    biased += laneFloor[lane] - lanes.floor;
                const auto fixed = uint64_t(std::llround(std::max(0.0, biased) * lanes.scale));
                packed |= fixed << (lane * bits);
            }
            tables->contribution[c][v] = packed;
        }
    // What the tables can add up to in each lane, in integers: the proof
    // that no sum carries into the next lane.
    for (int lane = 0; lane < 3; ++lane) {
        uint64_t laneMost = 0;
        for (int c = 0; c < 3; ++c) {
            uint64_t most = 0;
            for (int v = 0; v < 256; ++v)
                most = std::max(most, (tables->contribution[c][v] >> (lane * bits)) & laneMask);
            laneMost += most;
        }
        if (laneMost > sumMost)
            return nullptr;
    }
    for (int c = 0; c < 3; ++c) {
        const int same = c == 2 && m.targetCurve[2] == m.targetCurve[1]  ? 1
                         : c > 0 && m.targetCurve[c] == m.targetCurve[0] ? 0
                                                                         : -1;
        if (same >= 0)
            std::memcpy(tables->output[c], tables->output[same], kOutputEntries);
        else if (!fillOutput(m.reverse[c].get(), lanes, fractionBits(layout),
                             layout == Lanes::Whole ? kWholeLaneEntries : kOutputEntries, tables->output[c]))
            return nullptr;
    }
    tables->oneOutput = std::memcmp(tables->output[0], tables->output[1], kOutputEntries) == 0 &&
                        std::memcmp(tables->output[0], tables->output[2], kOutputEntries) == 0;
    return tables;
}

// Whole lanes where they are accurate enough, else fine ones.
std::unique_ptr<MatrixShaperTables> matrixShaperTables(const MatrixShaper& m)
{
    auto tables = matrixShaperTables(m, Lanes::Whole);
    return tables ? std::move(tables) : matrixShaperTables(m, Lanes::Fine);
}

// The screen's codes for every grey level of a grey source; null when Little
// CMS cannot connect the two.
std::unique_ptr<GreyLevels> greyLevels(cmsHPROFILE source, cmsHPROFILE target)
{
    cmsHTRANSFORM levels = cmsCreateTransform(source, TYPE_GRAY_8, target, TYPE_BGR_8, INTENT_PERCEPTUAL, 0);
    if (!levels)
        return nullptr;
    uint8_t ramp[256];
    for (int v = 0; v < 256; ++v)
        ramp[v] = uint8_t(v);
    auto out = std::make_unique<GreyLevels>();
    cmsDoTransform(levels, ramp, out->data(), 256);
    cmsDeleteTransform(levels);
    return out;
}

bool keepsEveryLevel(const GreyLevels& levels)
{
    for (int v = 0; v < 256; ++v)
        for (uint8_t code : levels[size_t(v)])
            if (code != v)
                return false;
    return true;
}

std::unique_ptr<Transform> buildTransform(ProfileBytes sourceBytes, ProfileBytes targetBytes)
{
    Profile source = openProfile(sourceBytes, {cmsSigRgbData, cmsSigGrayData, cmsSigCmykData});
    if (!source)
        return nullptr;
    // A CMYK picture was drawn into sRGB through its profile as it was
    // decoded: from here on it is an sRGB picture.
    if (cmsGetColorSpace(source.get()) == cmsSigCmykData)
        source.reset(cmsCreate_sRGBProfile());
    if (!source)
        return nullptr;
    Profile target = openProfile(targetBytes, {cmsSigRgbData});
    if (!target)
        target.reset(cmsCreate_sRGBProfile());
    if (!target)
        return nullptr;
    auto transform = std::make_unique<Transform>();
    if (cmsGetColorSpace(source.get()) == cmsSigGrayData) {
        transform->grey = greyLevels(source.get(), target.get());
        if (!transform->grey)
            return nullptr;
        transform->identity = keepsEveryLevel(*transform->grey);
        return transform;
    }
    if (const auto m = matrixShaper(source.get(), target.get())) {
        if (leavesEveryColour(*m)) {
            transform->identity = true;
            return transform;
        }
        transform->tables = matrixShaperTables(*m);
    }
    if (!transform->tables) {
        transform->bgr =
            cmsCreateTransform(source.get(), TYPE_BGR_8, target.get(), TYPE_BGR_8, INTENT_PERCEPTUAL, 0);
        transform->bgra = cmsCreateTransform(source.get(), TYPE_BGRA_8, target.get(), TYPE_BGRA_8,
                                             INTENT_PERCEPTUAL, cmsFLAGS_COPY_ALPHA);
        if (!transform->bgr || !transform->bgra)
            return nullptr;
    }
    return transform;
}

// The last few transforms used, newest first. A failed build is kept too
// (as null), so a broken profile is read once. A transform pushed out while
// another thread converts with it is freed when that thread is done.
class TransformCache {
public:
    // The transform for the two profiles, built when missing; null for a
    // source that cannot be used. Hand it back with release().
    const Transform* acquire(ProfileBytes source, ProfileBytes target)
    {
        const Key key{hashOf(source), hashOf(target)};
        {
            std::lock_guard lock(mutex_);
            for (auto it = entries_.begin(); it != entries_.end(); ++it)
                if (it->key == key) {
                    entries_.splice(entries_.begin(), entries_, it);
                    return use(entries_.front());
                }
        }
        std::unique_ptr<Transform> built = buildTransform(source, target);
        std::lock_guard lock(mutex_);
        entries_.push_front(Entry{key, std::move(built), 0});
        while (entries_.size() > kEntries) {
            if (entries_.back().users > 0)
                retired_.splice(retired_.end(), entries_, std::prev(entries_.end()));
            else
                entries_.pop_back();
        }
        return use(entries_.front());
    }

    void release(const Transform* transform)
    {
        std::lock_guard lock(mutex_);
        for (auto* list : {&entries_, &retired_})
            for (auto it = list->begin(); it != list->end(); ++it)
                if (it->transform.get() == transform) {
                    if (--it->users == 0 && list == &retired_)
                        list->erase(it);
                    return;
                }
    }

private:
    static constexpr size_t kEntries = 8;
    using Key = std::array<uint64_t, 2>;
    struct Entry {
        Key key;
        std::unique_ptr<Transform> transform;
        int users = 0;
    };
    const Transform* use(Entry& entry)
    {
        if (entry.transform)
            ++entry.users;
        return entry.transform.get();
    }
    std::mutex mutex_;
    std::list<Entry> entries_, retired_;
};

TransformCache& cache()
{
    static TransformCache instance;
    return instance;
}

std::vector<uint8_t> srgbBytes()
{
    std::vector<uint8_t> out;
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    if (profile && cmsSaveProfileToMem(profile, nullptr, &size)) {
        out.resize(size);
        cmsSaveProfileToMem(profile, out.data(), &size);
    }
    if (profile)
        cmsCloseProfile(profile);
    return out;
}

bool sameProfile(ProfileBytes a, ProfileBytes b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0;
}

// Each channel through the grey levels: a grey pixel (all three equal, as a
// grey picture's copy is) becomes the screen's colour of its level.
void matchGreyRow(const GreyLevels& levels, uint8_t* row, int32_t width, int bytesPerPixel)
{
    for (int32_t x = 0; x < width; ++x, row += bytesPerPixel)
        for (size_t c = 0; c < 3; ++c)
            row[c] = levels[row[c]][c];
}

void convertRows(const Transform& transform, Picture& picture)
{
    const int bytes = picture.bitsPerPixel() / 8;
    // Rows with no padding between them (a width that fills whole words)
    // are one long row to the table kernel: no row ends, where pixels
    // are taken one by one, but at the very last.
    const int64_t pixels = int64_t(picture.width()) * picture.height();
    if (transform.tables && int64_t(picture.stride()) == int64_t(picture.width()) * bytes &&
        pixels <= INT32_MAX) {
        matchRow(*transform.tables, picture.row(0), int32_t(pixels), bytes);
        return;
    }
    for (int32_t y = 0; y < picture.height(); ++y) {
        uint8_t* row = picture.row(y);
        if (transform.grey)
            matchGreyRow(*transform.grey, row, picture.width(), bytes);
        else if (transform.tables)
            matchRow(*transform.tables, row, picture.width(), bytes);
        else
            cmsDoTransform(bytes == 4 ? transform.bgra : transform.bgr, row, row,
                           cmsUInt32Number(picture.width()));
    }
}

void convertPalette(const Transform& transform, Picture& picture)
{
    // Palette entries are blue, green, red and a spare byte: a 32-bit row.
    auto* entries = reinterpret_cast<uint8_t*>(picture.palette());
    if (transform.grey)
        matchGreyRow(*transform.grey, entries, picture.paletteSize(), 4);
    else if (transform.tables)
        matchRow(*transform.tables, entries, picture.paletteSize(), 4);
    else
        cmsDoTransform(transform.bgra, entries, entries, cmsUInt32Number(picture.paletteSize()));
}

} // namespace

MatchResult matchColours(Picture& picture, ProfileBytes source, ProfileBytes target)
{
    if (source.empty())
        return MatchResult::Unchanged;
    static const std::vector<uint8_t> srgb = srgbBytes();
    if (target.empty())
        target = srgb;
    if (sameProfile(source, target))
        return MatchResult::Unchanged;
    if (picture.bitsPerPixel() == 16)
        return MatchResult::Unchanged;
    const Transform* transform = cache().acquire(source, target);
    if (!transform)
        return MatchResult::BadProfile;
    if (transform->identity) {
        cache().release(transform);
        return MatchResult::Unchanged;
    }
    if (picture.isPaletted())
        convertPalette(*transform, picture);
    else
        convertRows(*transform, picture);
    cache().release(transform);
    return MatchResult::Converted;
}

} // namespace lumora::colour

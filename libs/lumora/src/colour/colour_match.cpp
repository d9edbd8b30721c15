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
    if (profile && std::find(spaces.begin(), spaces.end(), cmsGetColorSpace(profile.get())) == spaces.end())
        profile.reset();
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

// The lanes' fixed-point scale and bias for a matrix and the source's
// linear light: a lane holds (linear - floor) * scale, the same floor and
// scale for all three so that channels sharing a curve share a table.
struct LaneScale {
    double floor = 0, scale = 0;
};

// Target code (0..255) of a linear value through a reversed curve.
int codeOf(const cmsToneCurve* reverse, double linear)
{
    linear = linear < 0 ? 0 : linear > 1 ? 1 : linear;
    const double code = std::round(double(cmsEvalToneCurveFloat(reverse, float(linear))) * 255.0);
    return code < 0 ? 0 : code > 255 ? 255 : int(code);
}

// Fills one output table. An entry stands for every linear value whose
// lane lands on it; it takes the code halfway between those of the ends of
// that span (the code of its middle when they are one apart), so it is at
// most one code from each value's own code as long as the ends are at
// most two codes apart. False when some span is wider
// than that (a steep curve on lanes spread too thin): the tables would
// not be accurate enough.
bool fillOutput(const cmsToneCurve* reverse, const LaneScale& lanes, uint8_t* output)
{
    const double step = double(1 << kIndexShift) / lanes.scale;
    const int black = codeOf(reverse, 0), white = codeOf(reverse, 1);
    int low = codeOf(reverse, lanes.floor);
    for (int i = 0; i < kOutputEntries; ++i) {
        const double end = lanes.floor + double(i + 1) * step;
        const int high = end <= 0 ? black : end >= 1 ? white : codeOf(reverse, end);
        if (std::abs(high - low) > 2)
            return false;
        // Where a code boundary falls inside the span, the code of its
        // middle: the value nearest most of the span, and what keeps a pair
        // of profiles that agree (a camera's sRGB and the screen's) giving
        // every code back.
        output[i] = uint8_t(high - low == 1 ? codeOf(reverse, end - step / 2) : (low + high) / 2);
        low = high;
    }
    return true;
}

// Both profiles a matrix and three curves: the same conversion Little CMS
// makes for them (colorants to the connection space and back, no black
// point compensation), tabulated. Null when either is another kind, or
// when the matrix spreads the lanes too far for one code of accuracy.
std::unique_ptr<MatrixShaperTables> matrixShaperTables(cmsHPROFILE source, cmsHPROFILE target)
{
    if (!cmsIsMatrixShaper(source) || !cmsIsMatrixShaper(target))
        return nullptr;
    double from[9], to[9], back[9];
    if (!colorantMatrix(source, from) || !colorantMatrix(target, to) || !inverted(to, back))
        return nullptr;
    // Channels in the order the bytes are in (blue, green, red); the
    // colorant matrices run red, green, blue.
    double matrix[3][3];
    for (int lane = 0; lane < 3; ++lane)
        for (int channel = 0; channel < 3; ++channel) {
            double sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += back[(2 - lane) * 3 + k] * from[k * 3 + (2 - channel)];
            matrix[lane][channel] = sum;
        }
    const cmsTagSignature curveTags[3] = {cmsSigBlueTRCTag, cmsSigGreenTRCTag, cmsSigRedTRCTag};
    double linear[3][256];
    const cmsToneCurve* outCurves[3];
    for (int c = 0; c < 3; ++c) {
        const auto* in = static_cast<const cmsToneCurve*>(cmsReadTag(source, curveTags[c]));
        outCurves[c] = static_cast<const cmsToneCurve*>(cmsReadTag(target, curveTags[c]));
        if (!in || !outCurves[c])
            return nullptr;
        for (int v = 0; v < 256; ++v)
            linear[c][v] = cmsEvalToneCurveFloat(in, float(v / 255.0));
    }
    // Each term biased by its least value, so every entry is non-negative;
    // the first channel's terms also carry the difference between the
    // lane's floor and the common one.
    double least[3][3], laneFloor[3], laneTop[3];
    for (int lane = 0; lane < 3; ++lane) {
        laneFloor[lane] = laneTop[lane] = 0;
        for (int c = 0; c < 3; ++c) {
            double lo = HUGE_VAL, hi = -HUGE_VAL;
            for (int v = 0; v < 256; ++v) {
                const double term = matrix[lane][c] * linear[c][v];
                lo = std::min(lo, term);
                hi = std::max(hi, term);
            }
            least[lane][c] = lo;
            laneFloor[lane] += lo;
            laneTop[lane] += hi;
        }
    }
    LaneScale lanes;
    lanes.floor = std::min({laneFloor[0], laneFloor[1], laneFloor[2]});
    const double span = std::max({laneTop[0], laneTop[1], laneTop[2]}) - lanes.floor;
    if (!std::isfinite(span) || span > 4.0)
        return nullptr;
    // The largest power of two that keeps every lane below 2^21 with room
    // for the three roundings.
    lanes.scale = double(1 << 24);
    while (lanes.scale * span + 4 >= double(1 << kLaneBits))
        lanes.scale /= 2;
    auto tables = std::make_unique<MatrixShaperTables>();
    uint64_t laneMost[3] = {0, 0, 0};
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v) {
            uint64_t packed = 0;
            for (int lane = 0; lane < 3; ++lane) {
                double biased = matrix[lane][c] * linear[c][v] - least[lane][c];
                if (c == 0)
                    biased += laneFloor[lane] - lanes.floor;
                const auto fixed = uint64_t(std::llround(std::max(0.0, biased) * lanes.scale));
                packed |= fixed << (lane * kLaneBits);
            }
            tables->contribution[c][v] = packed;
        }
    // What the tables can add up to in each lane, in integers: the proof
    // that no sum carries into the next lane.
    for (int lane = 0; lane < 3; ++lane)
        for (int c = 0; c < 3; ++c) {
            uint64_t most = 0;
            for (int v = 0; v < 256; ++v)
                most = std::max(most,
                                (tables->contribution[c][v] >> (lane * kLaneBits)) & ((1u << kLaneBits) - 1));
            laneMost[lane] += most;
        }
    for (uint64_t most : laneMost)
        if (most >= (1u << kLaneBits))
            return nullptr;
    for (int c = 0; c < 3; ++c) {
        tables->outputOf[c] = tables->output[c];
        for (int earlier = 0; earlier < c; ++earlier)
            if (outCurves[earlier] == outCurves[c]) {
                tables->outputOf[c] = tables->outputOf[earlier];
                break;
            }
        if (tables->outputOf[c] != tables->output[c])
            continue;
        cmsToneCurve* reverse = cmsReverseToneCurve(outCurves[c]);
        if (!reverse)
            return nullptr;
        const bool accurate = fillOutput(reverse, lanes, tables->output[c]);
        cmsFreeToneCurve(reverse);
        if (!accurate)
            return nullptr;
        for (int earlier = 0; earlier < c; ++earlier)
            if (std::memcmp(tables->output[earlier], tables->output[c], kOutputEntries) == 0) {
                tables->outputOf[c] = tables->output[earlier];
                break;
            }
    }
    return tables;
}

// Whether the tables give back every colour as it came: a camera's sRGB
// profile (and most tagged photos carry one) shown on an sRGB screen, where
// the two profiles differ in their bytes but not in what they do. A lane's
// sum is one channel's entry plus the other two's, so for each code of
// that channel the sums reached lie between its entry plus the others'
// least and its entry plus their most; when every output entry from the
// first index to the last gives the code back, every colour with that
// code does. Exact in what it claims, and a few thousand reads where
// walking all 16.7 million colours took tens of milliseconds.
bool leavesEveryColour(const MatrixShaperTables& tables)
{
    for (int lane = 0; lane < 3; ++lane) {
        const auto part = [&](int c, int v) {
            return (tables.contribution[c][v] >> (lane * kLaneBits)) & ((1u << kLaneBits) - 1);
        };
        uint64_t othersLeast = 0, othersMost = 0;
        for (int c = 0; c < 3; ++c) {
            if (c == lane)
                continue;
            uint64_t lo = UINT64_MAX, hi = 0;
            for (int v = 0; v < 256; ++v) {
                lo = std::min(lo, part(c, v));
                hi = std::max(hi, part(c, v));
            }
            othersLeast += lo;
            othersMost += hi;
        }
        const uint8_t* output = tables.outputOf[lane];
        for (int v = 0; v < 256; ++v) {
            const uint64_t first = (part(lane, v) + othersLeast) >> kIndexShift;
            const uint64_t last = (part(lane, v) + othersMost) >> kIndexShift;
            for (uint64_t i = first; i <= last; ++i)
                if (output[i] != v)
                    return false;
        }
    }
    return true;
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
    transform->tables = matrixShaperTables(source.get(), target.get());
    if (transform->tables && leavesEveryColour(*transform->tables)) {
        transform->identity = true;
        transform->tables.reset();
        return transform;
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

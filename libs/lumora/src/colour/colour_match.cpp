// Transforms between two profiles, kept by the hash of both: building one
// (reading the profiles, tabulating curves) costs far more than converting a
// display copy, and a folder of pictures mostly shares a profile or two.
#include "colour/colour_match.h"

#include <lcms2.h>

#include <array>
#include <cmath>
#include <cstring>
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

Profile openRgbProfile(ProfileBytes bytes)
{
    if (bytes.empty() || bytes.size() > UINT32_MAX)
        return nullptr;
    Profile profile(cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size())));
    if (profile && cmsGetColorSpace(profile.get()) != cmsSigRgbData)
        profile.reset();
    return profile;
}

struct Transform {
    bool identity = false;
    std::unique_ptr<MatrixShaperTables> tables; // null: Little CMS converts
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

// Both profiles a matrix and three curves: the same conversion Little CMS
// makes for them (colorants to the connection space and back, no black
// point compensation), tabulated. Null when either is another kind.
std::unique_ptr<MatrixShaperTables> matrixShaperTables(cmsHPROFILE source, cmsHPROFILE target)
{
    if (!cmsIsMatrixShaper(source) || !cmsIsMatrixShaper(target))
        return nullptr;
    double from[9], to[9], back[9];
    if (!colorantMatrix(source, from) || !colorantMatrix(target, to) || !inverted(to, back))
        return nullptr;
    float matrix[9];
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            double sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += back[row * 3 + k] * from[k * 3 + column];
            matrix[row * 3 + column] = float(sum);
        }
    auto tables = std::make_unique<MatrixShaperTables>();
    const cmsTagSignature curves[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
    for (int c = 0; c < 3; ++c) {
        const auto* in = static_cast<const cmsToneCurve*>(cmsReadTag(source, curves[c]));
        const auto* out = static_cast<const cmsToneCurve*>(cmsReadTag(target, curves[c]));
        if (!in || !out)
            return nullptr;
        cmsToneCurve* reverse = cmsReverseToneCurve(out);
        if (!reverse)
            return nullptr;
        for (int v = 0; v < 256; ++v) {
            const float linear = cmsEvalToneCurveFloat(in, float(v / 255.0));
            for (int row = 0; row < 3; ++row)
                tables->contribution[c][v][row] = matrix[row * 3 + c] * linear;
            tables->contribution[c][v][3] = 0.0f;
        }
        for (int i = 0; i < kOutputEntries; ++i) {
            // The middle of the entry's span of float bits.
            uint32_t bits = kOutputFloorBits + (uint32_t(i) << kOutputShift) + (i + 1 < kOutputEntries ? 1u << (kOutputShift - 1) : 0);
            float linear;
            std::memcpy(&linear, &bits, 4);
            const double code = std::round(double(cmsEvalToneCurveFloat(reverse, linear)) * 255.0);
            tables->output[c][i] = uint8_t(code < 0 ? 0 : code > 255 ? 255 : code);
        }
        cmsFreeToneCurve(reverse);
        tables->outputOf[c] = tables->output[c];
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
// the two profiles differ in their bytes but not in what they do. Checked
// on a coarse grid first, then on every colour, once per pair of profiles.
bool leavesEveryColour(const MatrixShaperTables& tables)
{
    std::vector<uint8_t> row(256 * 3), before(256 * 3);
    const auto rowIsKept = [&](int red, int green) {
        for (int blue = 0; blue < 256; ++blue) {
            before[size_t(blue) * 3] = uint8_t(blue);
            before[size_t(blue) * 3 + 1] = uint8_t(green);
            before[size_t(blue) * 3 + 2] = uint8_t(red);
        }
        row = before;
        matchRow(tables, row.data(), 256, 3);
        return row == before;
    };
    for (int step : {51, 1})
        for (int red = 0; red < 256; red += step)
            for (int green = 0; green < 256; green += step)
                if (!rowIsKept(red, green))
                    return false;
    return true;
}

std::unique_ptr<Transform> buildTransform(ProfileBytes sourceBytes, ProfileBytes targetBytes)
{
    Profile source = openRgbProfile(sourceBytes);
    if (!source)
        return nullptr;
    Profile target = openRgbProfile(targetBytes);
    if (!target)
        target.reset(cmsCreate_sRGBProfile());
    if (!target)
        return nullptr;
    auto transform = std::make_unique<Transform>();
    transform->tables = matrixShaperTables(source.get(), target.get());
    if (transform->tables && leavesEveryColour(*transform->tables)) {
        transform->identity = true;
        transform->tables.reset();
        return transform;
    }
    if (!transform->tables) {
        transform->bgr = cmsCreateTransform(source.get(), TYPE_BGR_8, target.get(), TYPE_BGR_8,
                                            INTENT_PERCEPTUAL, 0);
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

void convertRows(const Transform& transform, Picture& picture)
{
    const int bytes = picture.bitsPerPixel() / 8;
    for (int32_t y = 0; y < picture.height(); ++y) {
        uint8_t* row = picture.row(y);
        if (transform.tables)
            matchRow(*transform.tables, row, picture.width(), bytes);
        else
            cmsDoTransform(bytes == 4 ? transform.bgra : transform.bgr, row, row, cmsUInt32Number(picture.width()));
    }
}

void convertPalette(const Transform& transform, Picture& picture)
{
    // Palette entries are blue, green, red and a spare byte: a 32-bit row.
    auto* entries = reinterpret_cast<uint8_t*>(picture.palette());
    if (transform.tables)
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

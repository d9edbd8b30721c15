/*
 * Works out which pictures are likely to be shown next and has the preloader prepare them, then
 * hands a prepared one back through take(). plan() settles the direction, collects candidate nodes
 * with the random targets first, and stores them as full paths together with the geometry. start()
 * sends the stored plan once; shown() is the two in a row. Since the plan keeps paths and not
 * nodes, start() no longer needs the list.
 */
#include "decode_ahead.h"

#include "etcetera.h"
#include "lookahead.h"
#include "slide_show.h"

#include <algorithm>

namespace pelora::viewer {

namespace {

// Draws that other readers of the generator may take between this plan and
// the next tick of a random show: the random-saturation show draws once per
// display build, and a view may be built more than once meanwhile.
constexpr int ForeignDraws = 2;

} // namespace

CDecodeAhead::CDecodeAhead(const CLumora& lumora, const CEtcetera& tessel, const CPictureSource& source,
                           CPreloader::Threading threading)
    : tessel_(tessel), preloader_(std::make_unique<CPreloader>(lumora.lum(), source, threading))
{
}

std::optional<PreparedPicture> CDecodeAhead::take(const QString& path, const PreloadGeometry& geometry)
{
    return preloader_->take(path, geometry);
}

std::vector<const ImageNode*> CDecodeAhead::randomTargets(const CImageManager& list,
                                                          const ImageNode* node) const
{
    const auto& tes = tessel_.tes();
    // A walk uses at most 16 draws; the foreign ones may come first.
    const std::vector<uint32_t> draws = upcomingDraws(tes.tesRand0i, tes.tesSetSeed, 16 + ForeignDraws);
    std::vector<const ImageNode*> targets;
    if (draws.empty())
        return targets;
    const uint32_t mask = randomSlideMask(list.Count);
    // Replays the walk from draw 0, 1 and 2, one for each number of foreign draws that may come
    // first, so up to three targets result. The last replay may read draws 2 to 17, which is why
    // 18 are fetched.
    for (int skipped = 0; skipped <= ForeignDraws; ++skipped) {
        size_t next = static_cast<size_t>(skipped);
        const ImageNode* target = randomWalkTarget(node, list.walkDirection(), mask,
                                                   [&] { return next < draws.size() ? draws[next++] : 0u; });
        if (target != nullptr && target != node &&
            std::find(targets.begin(), targets.end(), target) == targets.end())
            targets.push_back(target);
    }
    return targets;
}

void CDecodeAhead::shown(const CImageManager& list, const ImageNode* node, const PreloadGeometry& geometry,
                         int slideShowMode)
{
    plan(list, node, geometry, slideShowMode);
    start();
}

void CDecodeAhead::plan(const CImageManager& list, const ImageNode* node, const PreloadGeometry& geometry,
                        int slideShowMode)
{
    if (node == nullptr)
        return;
    // A directed show sets the direction itself. Otherwise the last step decides: from index 4 to
    // 7 gives 1, and the same index again keeps the old direction.
    if (slideShowMode == SlideModeBackward)
        direction_ = -1;
    else if (slideShowMode == SlideModeForward)
        direction_ = 1;
    else if (lastIndex_ >= 0 && node->Index != lastIndex_)
        direction_ = node->Index > lastIndex_ ? 1 : -1;
    lastIndex_ = node->Index;

    std::vector<const ImageNode*> nodes;
    if (slideShowMode >= SlideModeRandom && slideShowMode <= SlideModeColour)
        nodes = randomTargets(list, node);
    // Neighbours go behind the random targets, and one already listed is dropped, so the order
    // stays best first.
    for (const ImageNode* neighbour : lookahead(node, direction_))
        if (std::find(nodes.begin(), nodes.end(), neighbour) == nodes.end())
            nodes.push_back(neighbour);
    wanted_.clear();
    for (const ImageNode* wanted : nodes)
        wanted_.push_back(list.FolderName + wanted->Name);
    plannedGeometry_ = geometry;
    pending_ = true;
}

void CDecodeAhead::start()
{
    if (!pending_)
        return;
    pending_ = false;
    preloader_->want(wanted_, plannedGeometry_);
}

} // namespace pelora::viewer

/*
 * Plans decoding ahead from the linked list of nodes, by direction when stepping and by replaying
 * the walk when it is random. For the replay, upcomingDraws takes one real draw, rewinds the
 * generator and computes the values that follow, and randomWalkTarget consumes such values one by
 * one. The nodes returned still belong to the list and are not changed here.
 */
#include "lookahead.h"

namespace pelora::viewer {

namespace {

constexpr uint32_t GeneratorFactor = 1566083941u;

// GeneratorFactor is odd, so it has an inverse modulo 2^32; Newton's
// iteration doubles the correct low bits each round (3, 6, 12, 24, 48).
constexpr uint32_t inverseFactor()
{
    // An odd number is its own inverse modulo 8, which supplies the first 3 correct bits; four
    // rounds reach 48, more than the 32 needed.
    uint32_t inverse = GeneratorFactor;
    for (int i = 0; i < 4; ++i)
        inverse *= 2u - GeneratorFactor * inverse;
    return inverse;
}
static_assert(GeneratorFactor * inverseFactor() == 1u);

} // namespace

std::vector<const ImageNode*> lookahead(const ImageNode* shown, int direction)
{
    std::vector<const ImageNode*> nodes;
    if (shown == nullptr)
        return nodes;
    const auto ahead = [&](const ImageNode* node) { return direction < 0 ? node->Prev : node->Next; };
    const auto behind = [&](const ImageNode* node) { return direction < 0 ? node->Next : node->Prev; };
    const ImageNode* first = ahead(shown);
    if (first != nullptr)
        nodes.push_back(first);
    if (const ImageNode* back = behind(shown))
        nodes.push_back(back);
    for (const ImageNode* node = first; node != nullptr && nodes.size() < 4;) {
        node = ahead(node);
        if (node != nullptr)
            nodes.push_back(node);
    }
    return nodes;
}

const ImageNode* randomWalkTarget(const ImageNode* current, int32_t walkDirection, uint32_t mask,
                                  const std::function<uint32_t()>& draw)
{
    if (current == nullptr)
        return nullptr;
    uint32_t r = 0;
    for (int attempt = 0; attempt < 16; ++attempt) {
        r = draw();
        if ((r & 0x1000u) == 0 && (r & 0x2000u) == 0)
            walkDirection = walkDirection != 0 ? 0 : 1;
        // If all 16 draws miss the mask, r & mask stays 0 and the walk ends where it began.
        if ((r & mask) != 0)
            break;
    }
    const ImageNode* node = current;
    const uint32_t steps = r & mask;
    for (uint32_t i = 0; i < steps; ++i) {
        const ImageNode* next = walkDirection != 0 ? node->Next : node->Prev;
        if (next != nullptr)
            node = next;
        // Arriving at an end turns the walk at once, but a walk that starts at an end facing
        // outward spends one step standing still.
        if (node->Next == nullptr)
            walkDirection = 0;
        else if (node->Prev == nullptr)
            walkDirection = 1;
    }
    return node;
}

std::vector<uint32_t> upcomingDraws(uint32_t (*rand0i)(), void (*setSeed)(uint32_t), int count)
{
    std::vector<uint32_t> draws;
    if (rand0i == nullptr || setSeed == nullptr || count <= 0)
        return draws;
    const uint32_t first = rand0i();
    setSeed((first - 1u) * inverseFactor());
    draws.push_back(first);
    while (static_cast<int>(draws.size()) < count)
        draws.push_back(draws.back() * GeneratorFactor + 1u);
    return draws;
}

} // namespace pelora::viewer

// Which pictures to decode ahead: the neighbours in the direction of travel
// and the one behind, or, in a random walk, the nodes the next step can reach
// with the draws the generator will give.
#pragma once

#include "image_node.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace pelora::viewer {

// The nodes to prepare after shown, best first: one ahead, one behind, then
// two more ahead (direction 1 toward Next, -1 toward Prev). Ends of the list
// simply give fewer.
std::vector<const ImageNode*> lookahead(const ImageNode* shown, int direction);

// The node a random walk (mode 300) from current reaches with the given
// draws, following the list's own walk rule: up to 16 draws, a draw without
// bit 0x1000 or 0x2000 turns the walk round, the first draw that meets the
// mask sets the number of steps, and the walk bounces at the ends.
// walkDirection is 1 toward Next, 0 toward Prev.
const ImageNode* randomWalkTarget(const ImageNode* current, int32_t walkDirection, uint32_t mask,
                                  const std::function<uint32_t()>& draw);

// The next count values of the utility library's generator without using
// them up: its step is state * 1566083941 + 1 (mod 2^32) and a draw returns
// the new state, so one draw tells the state, and seeding with the state
// before it puts the sequence back where it was.
std::vector<uint32_t> upcomingDraws(uint32_t (*rand0i)(), void (*setSeed)(uint32_t), int count);

} // namespace pelora::viewer

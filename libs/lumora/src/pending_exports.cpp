// Operations that are not built yet. Each answers as an operation that did
// nothing (LUM_ERROR, or no handle); the history hooks keep every handle
// without history. Delete an entry here when its real implementation lands in
// src/ops/.
#include "history.h"
#include "operations.h"

namespace lumora {

int32_t adjustContrast(uint32_t, LumContrastParams*, LumHandle*, const LumCallback*) { return LUM_ERROR; }
int32_t adjustGamma(uint32_t, LumGammaParams*, LumHandle*, const LumCallback*) { return LUM_ERROR; }
int32_t adjustGamma2(uint32_t, LumToneCurveParams*, LumHandle*, const LumCallback*) { return LUM_ERROR; }
int32_t adjustQuality(uint32_t, const LumQualityParams*, LumHandle*, const LumCallback*) { return LUM_ERROR; }
int32_t filter(uint32_t, LumFilterParams*, LumHandle*, const LumCallback*) { return LUM_ERROR; }
int32_t decolor(uint32_t, LumHandle*, LumHandle*, const LumCallback*) { return LUM_ERROR; }
int32_t reverseAction(int32_t, LumHandle*) { return LUM_ERROR; }
LumHandle* getClipboardImage(uint32_t, uint64_t) { return nullptr; }
int32_t setClipboardImage(uint64_t, LumHandle*) { return LUM_ERROR; }

// History hooks.
bool createHistory(LumHandle& handle)
{
    handle.undo = nullptr;
    return true;
}
int32_t recordState(LumHandle&, UndoAction) { return LUM_OK; }
void releaseHistory(LumHandle& handle) noexcept { handle.undo = nullptr; }

} // namespace lumora

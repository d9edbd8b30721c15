#include "codecs/codec_table.h"
#include "load/load_budget.h"
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Inside the memory limits scripts/fuzz-smoke.sh gives this target.
    lumora::setLoadBudgetBytes(uint64_t{128} << 20);
    lumora::codecs::decode({data, size});
    return 0;
}

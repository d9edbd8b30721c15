/*
 * Runs arbitrary input through the codec table's decoder, ignoring the result.
 */
#include "codecs/codec_table.h"
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    lumora::codecs::decode({data, size});
    return 0;
}

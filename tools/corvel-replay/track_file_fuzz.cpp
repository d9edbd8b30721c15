// The track parser and the replay of what it accepts: no input may crash,
// hang or read out of bounds, whatever its numbers.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "corvel_app.h"
#include "scripted_host.h"
#include "stroke_replay.h"
#include "track_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto parsed =
        corvel::replay::parseTracks(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parsed.file)
        return 0;
    static corvel::ScriptedHost host;
    static corvel::CCorvelApp app(host);
    // Strokes are short to replay (the timer ends after 3000 ms); a few per
    // input keep the fuzzer fast. They alternate between the strict and the
    // tolerant recognition.
    size_t replayed = 0;
    for (const auto& stroke : parsed.file->strokes) {
        if (++replayed > 8)
            break;
        const CorInitialization init{
            11, static_cast<int32_t>(COR_FLAG_STRAIGHT | (replayed % 2 ? 0 : COR_FLAG_TOLERANT))};
        app.initialize(&init);
        corvel::replayTrack(app, host, stroke.points);
    }
    return 0;
}

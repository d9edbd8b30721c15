// A viewer language resource library: the compiled-in Qt resources carry the
// content; this one export names the language.
#include "pelora_resources.h"

extern "C" __attribute__((visibility("default"))) const char* pelResourceLanguage(void)
{
    return PELORA_LANGUAGE;
}

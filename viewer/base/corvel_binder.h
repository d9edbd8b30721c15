// CCorvel: the gesture library's entry points, resolved by name.
#pragma once

#include "shared_library.h"

#include "corvel.h"

#include <string>

namespace pelora::viewer {

// One slot a name, in slot order, laid out by hand.
// clang-format off
#define PELORA_CORVEL_SLOTS(X)                                                                   \
    X(corInitialize) X(corStart) X(corStop) X(corGetResult) X(corGetSamplingPosition)            \
    X(corDifferentiate) X(corGetFileVersion)
// clang-format on

struct CorvelEntries {
    PELORA_CORVEL_SLOTS(PELORA_ENTRY_FIELD)
};

class CCorvel {
public:
    static constexpr const char* FileName = "libcorvel.so";
    static constexpr int SlotCount = 7;
    static constexpr int RequiredMajor = 3;

    // Loads the library and accepts it only when its file version is 3.x:
    // the stroke records and shape codes this program reads are those of
    // major version 3. Otherwise the binder stays empty.
    explicit CCorvel(const std::string& folder);
    ~CCorvel();
    CCorvel(const CCorvel&) = delete;
    CCorvel& operator=(const CCorvel&) = delete;

    bool isLoaded() const { return module_.isOpen(); }
    const CorvelEntries& cor() const { return entries_; }
    const std::string& modulePath() const { return module_.path(); }

private:
    CorvelEntries entries_;
    SharedLibrary module_;
};

} // namespace pelora::viewer

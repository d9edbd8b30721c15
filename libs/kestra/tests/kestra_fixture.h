// Shared set-up of the tests that go through the library's exports: a
// temporary folder, the tests' own text library, and small readers of the
// published entries.
#pragma once

#include "kestra.h"
#include "tiff_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kestra::testing {

// Gives each test an empty folder and a known library state, and turns the library's step-by-step
// enumeration into vectors. The attached text library and the published entries live in the
// library, not in the fixture object, so SetUp has to clear what an earlier test left. A test then
// saves bytes, parses the path and calls list or listRaw, each of which starts its own enumeration
// with KES_JOB_BEGIN.
struct Listed {
    uint32_t kind;
    uint16_t tag;
    std::string name;
    std::string text;
};

// The header keeps its fields in the file's byte order. The bytes are the whole buffer behind it,
// filler included, so their number is the capacity and not the value's length.
struct RawListed {
    KesRawEntry header;
    std::vector<uint8_t> bytes;
};

inline int32_t attach(const std::string& library)
{
    const char* name = library.c_str();
    return kesInitialize(&name);
}

// An empty name, not a null one, asks the library to detach.
inline int32_t detach()
{
    const char* empty = "";
    return kesInitialize(&empty);
}

class KestraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test's name keep runs at the same time apart; removing the folder
        // first clears leftovers from an earlier process with the same id.
        folder_ = std::filesystem::temp_directory_path() /
                  ("kestra-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        detach(); // whatever an earlier test left attached
        // Must come before any parse, because entries parsed without a text library keep empty
        // texts.
        ASSERT_EQ(attach(KESTRA_TEXT_FIXTURE), 0);
        // A failed parse keeps the published set, so without this reset a test could read entries
        // of the one before it.
        kesBegin(KES_JOB_RESET | KES_RESET_ENTRIES | KES_RESET_THUMBNAIL, nullptr);
    }
    void TearDown() override
    {
        detach();
        std::filesystem::remove_all(folder_);
    }

    std::string save(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        auto path = folder_ / name;
        writeFile(path, bytes);
        return path.string();
    }

    static int32_t parse(const std::string& path, uint32_t flags = 0)
    {
        return kesBegin(KES_JOB_PARSE | flags, const_cast<char*>(path.c_str()));
    }

    static std::vector<Listed> list()
    {
        std::vector<Listed> out;
        KesLimits limits{512, 65536, 65536};
        // Zero entries and a failed BEGIN both end as an empty vector; tests that care check the
        // parse result first.
        if (kesBegin(KES_JOB_BEGIN, &limits) <= 0)
            return out;
        std::vector<char> name(512), text(65536);
        for (;;) {
            KesTextEntry e{0, 0, name.data(), text.data()};
            int32_t r = kesBegin(KES_JOB_NEXT, &e);
            if (r < 0)
                break;
            // Stored before the check for KES_END, since that result carries the last entry.
            out.push_back({e.Kind, e.Tag, name.data(), text.data()});
            if (r == KES_END)
                break;
        }
        return out;
    }

    static std::vector<RawListed> listRaw(uint32_t capacity = 65536)
    {
        std::vector<RawListed> out;
        KesLimits limits{512, 65536, capacity};
        if (kesBegin(KES_JOB_BEGIN, &limits) <= 0)
            return out;
        std::vector<uint8_t> buffer(sizeof(KesRawEntry) + capacity);
        for (;;) {
            // Refilled for each entry so that a short value is followed by 0xEE and not by the
            // tail of the previous one.
            std::fill(buffer.begin(), buffer.end(), 0xEE);
            int32_t r = kesBegin(KES_JOB_NEXT | KES_NEXT_RAW, buffer.data());
            if (r < 0)
                break;
            RawListed item;
            std::memcpy(&item.header, buffer.data(), sizeof item.header);
            item.bytes.assign(buffer.begin() + sizeof(KesRawEntry), buffer.end());
            out.push_back(std::move(item));
            if (r == KES_END)
                break;
        }
        return out;
    }

    // Returns the first match as a pointer into the caller's vector, or null. The vector must
    // outlive the pointer, so do not pass the result of list() directly.
    static const Listed* find(const std::vector<Listed>& entries, uint32_t kind, uint16_t tag)
    {
        for (const auto& e : entries)
            if (e.kind == kind && e.tag == tag)
                return &e;
        return nullptr;
    }

    std::filesystem::path folder_;
};

} // namespace kestra::testing

/*
 * Drives the undo history through the library's public calls and its internal functions, checking
 * return codes, pixels and snapshot files together. The fixture redirects TMPDIR before a test
 * loads anything, because states kept as files are written there. A loaded picture starts with one
 * recorded state and each recorded change adds another. lumReverseAction steps back with 1 and
 * forward with 2, returning the action code of the state it lands on, or -1 when there is no such
 * step.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../../src/ops/undo_history.h"
#include "../test_support.h"

namespace lumora {
namespace {

using history::Storage;
using history::UndoRecord;
using test::colours;
using test::Handle;
using test::noisePicture;
using test::pictureIn;

// Points $TMPDIR at a fresh folder for the test, so snapshot files can be
// counted and none stays behind.
class UndoHistory : public testing::Test {
protected:
    void SetUp() override
    {
        const char* old = std::getenv("TMPDIR");
        // Copied at once, since setenv may invalidate the pointer from getenv. nullopt means the
        // variable was unset, which TearDown must restore differently from an empty value.
        saved_ = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("TMPDIR", folder_.path().c_str(), 1);
    }
    void TearDown() override
    {
        if (saved_)
            ::setenv("TMPDIR", saved_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    std::vector<std::string> snapshotFiles() const
    {
        // Collected in full before returning, so a caller can delete files while looping over the
        // result.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
            if (entry.path().filename().string().rfind("TR4", 0) == 0)
                names.push_back(entry.path().string());
        return names;
    }
    // A loaded picture with history (first state: action 10).
    Handle loaded(int32_t width, int32_t height, uint32_t seed)
    {
        Handle source = noisePicture(width, height, 24, seed);
        const std::string path = pictures_.file("start.bmp");
        EXPECT_EQ(lumSaveImage(0, source.get(), path.c_str(), nullptr), 0);
        return Handle(lumLoadImage(LUM_FLAG_HISTORY, path.c_str()));
    }
    // Applies gamma to the whole picture, whatever its size, and passes on the operation's result,
    // which includes a failure to record the state.
    static int32_t gamma(LumHandle* h, double value, uint32_t mode = 0)
    {
        int32_t width = 0, height = 0;
        lumGetImageData(h, &width, &height, nullptr);
        LumGammaParams params{value, 0, 0, 0, width, height};
        return lumAdjustGamma(0, mode, &params, h, nullptr);
    }

    test::TempDir folder_;
    test::TempDir pictures_;
    std::optional<std::string> saved_;
};

TEST_F(UndoHistory, UndoAndRedoAfterOneChange)
{
    Handle h = loaded(20, 10, 1);
    ASSERT_TRUE(h);
    const auto original = colours(pictureIn(h.get()));
    EXPECT_EQ(lumReverseAction(1, h.get()), -1); // only the loaded state
    LumContrastParams params{0, 0, 0, 0, 20, 10};
    ASSERT_EQ(lumAdjustContrast(0, 0, &params, h.get(), nullptr), 0);
    const auto changed = colours(pictureIn(h.get()));
    ASSERT_NE(changed, original);
    // The code belongs to the state reached, not to the change undone: stepping back over the
    // contrast change gives the load's 10, stepping forward again gives 1.
    EXPECT_EQ(lumReverseAction(1, h.get()), 10);
    EXPECT_EQ(colours(pictureIn(h.get())), original);
    EXPECT_EQ(lumReverseAction(2, h.get()), 1);
    EXPECT_EQ(colours(pictureIn(h.get())), changed);
    EXPECT_EQ(lumReverseAction(2, h.get()), -1);
    // An unknown direction, a null handle and a picture without history all answer like a history
    // with no step left.
    EXPECT_EQ(lumReverseAction(3, h.get()), -1);
    EXPECT_EQ(lumReverseAction(1, nullptr), -1);
    Handle plain = noisePicture(4, 4, 24, 2);
    EXPECT_EQ(lumReverseAction(1, plain.get()), -1);
}

TEST_F(UndoHistory, ThirtyThreeStatesDropTheOldest)
{
    // The history holds 32 states. The load and 32 gamma changes make 33, so the last change
    // pushes out the loaded state.
    Handle h = loaded(8, 8, 3);
    std::vector<std::vector<uint32_t>> states{colours(pictureIn(h.get()))};
    for (int i = 0; i < 32; ++i) {
        ASSERT_EQ(gamma(h.get(), i % 2 ? 0.8 : 1.25), 0);
        states.push_back(colours(pictureIn(h.get())));
    }
    for (int i = 1; i <= 31; ++i) {
        // Undo number i lands on states[32 - i]: the first on states[31], the 31st on states[1].
        // All of these were made by gamma, hence 2 each time and never the load's 10.
        ASSERT_EQ(lumReverseAction(1, h.get()), 2) << i;
        EXPECT_EQ(colours(pictureIn(h.get())), states[size_t(32 - i)]) << i;
    }
    EXPECT_EQ(lumReverseAction(1, h.get()), -1); // the loaded state is gone
    EXPECT_EQ(colours(pictureIn(h.get())), states[1]);
    for (int i = 0; i < 31; ++i)
        ASSERT_EQ(lumReverseAction(2, h.get()), 2) << i;
    EXPECT_EQ(colours(pictureIn(h.get())), states[32]);
    EXPECT_EQ(lumReverseAction(2, h.get()), -1);
}

TEST_F(UndoHistory, ANewChangeDiscardsRedoAndUnrecordedChangesAreLost)
{
    Handle h = loaded(8, 8, 4);
    const auto loadedState = colours(pictureIn(h.get()));
    ASSERT_EQ(gamma(h.get(), 0.5), 0);
    const auto first = colours(pictureIn(h.get()));
    ASSERT_EQ(lumReverseAction(1, h.get()), 10);
    LumFilterParams blur{};
    blur.right = blur.bottom = 8;
    ASSERT_EQ(lumFilter(0, 0x011, &blur, h.get(), nullptr), 0);
    EXPECT_EQ(lumReverseAction(2, h.get()), -1); // the gamma state cannot come back
    // A change with bit 31 is not recorded: undo goes back past it.
    ASSERT_EQ(gamma(h.get(), 2.0, LUM_MODE_NO_UNDO), 0);
    // The history still stands on the blurred state, so one step back reaches the load, although
    // the picture had changed twice since.
    EXPECT_EQ(lumReverseAction(1, h.get()), 10);
    EXPECT_EQ(colours(pictureIn(h.get())), loadedState);
    // Redo brings back the blur as recorded, without the gamma of 2.0 applied on top of it.
    EXPECT_EQ(lumReverseAction(2, h.get()), 8);
    EXPECT_NE(colours(pictureIn(h.get())), first);
}

TEST_F(UndoHistory, LargePicturesGoToFilesThatDestroyDeletes)
{
    // 2,000 x 1,100 = 2,200,000 pixels: above the limit, always a file.
    Handle h = loaded(2000, 1100, 5);
    ASSERT_TRUE(h);
    // Points into the handle's own history, so it may be used only until h.reset(). newest() is
    // asked again after the gamma change and then gives that change's state.
    const auto* record = static_cast<const UndoRecord*>(h->undo);
    ASSERT_NE(record->newest(), nullptr);
    EXPECT_EQ(record->newest()->kind, Storage::File);
    ASSERT_EQ(gamma(h.get(), 0.7), 0);
    const auto files = snapshotFiles();
    ASSERT_EQ(files.size(), 2u);
    // A bitmap file, "BM" first.
    const auto bytes = test::readFile(record->newest()->path);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    h.reset();
    EXPECT_TRUE(snapshotFiles().empty());

    // 1,000 x 1,000 with plenty of memory stays in memory.
    Handle small = loaded(1000, 1000, 6);
    // 1,000,000 pixels are under the limit, so here the choice depends on the memory free on the
    // machine running the test.
    EXPECT_EQ(static_cast<const UndoRecord*>(small->undo)->newest()->kind, Storage::Copy);
    EXPECT_TRUE(snapshotFiles().empty());
}

TEST_F(UndoHistory, FileSnapshotsKeepAlpha)
{
    Handle h = noisePicture(2000, 1100, 32, 9, true);
    const auto before = colours(pictureIn(h.get()));
    const auto alpha = test::alphas(pictureIn(h.get()));
    // This picture was not loaded with the history flag, so its history is created and its first
    // state recorded by hand. Its size forces a file, and the undo below must read depth and alpha
    // back from it.
    ASSERT_TRUE(createHistory(*h));
    ASSERT_EQ(recordState(*h, UndoAction::Load), 0);
    ASSERT_EQ(gamma(h.get(), 0.5), 0);
    ASSERT_EQ(lumReverseAction(1, h.get()), 10);
    const Picture& p = pictureIn(h.get());
    EXPECT_TRUE(p.hasAlpha());
    EXPECT_EQ(p.bitsPerPixel(), 32);
    EXPECT_EQ(colours(p), before);
    EXPECT_EQ(test::alphas(p), alpha);
}

TEST_F(UndoHistory, StorageChoice)
{
    // Pairs on either side of each limit: 2,048,000 pixels may still be a copy and one more may
    // not; 1,000 pixels need 128,000,000 of memory and one less sends them to a file. Unknown
    // memory also means a file.
    struct Case {
        int64_t pixels;
        std::optional<uint64_t> memory;
        Storage storage;
    } cases[] = {
        {2048000, 4000000000ull, Storage::Copy}, {2048001, 4000000000ull, Storage::File},
        {1000, 127999999ull, Storage::File},     {1000, 128000000ull, Storage::Copy},
        {1000, std::nullopt, Storage::File},
    };
    for (const Case& c : cases)
        EXPECT_EQ(history::chooseStorage(c.pixels, c.memory), c.storage) << c.pixels;
    EXPECT_TRUE(history::availableMemory().has_value());
}

TEST_F(UndoHistory, AFailedRestoreKeepsThePictureAndThePlace)
{
    Handle h = loaded(2000, 1100, 7);
    ASSERT_EQ(gamma(h.get(), 0.7), 0);
    const auto current = colours(pictureIn(h.get()));
    // The loaded state's file vanishes behind the history's back.
    for (const std::string& file : snapshotFiles())
        if (file != static_cast<const UndoRecord*>(h->undo)->newest()->path)
            std::filesystem::remove(file);
    // The step fails while reading the file, before the picture or the position in the history has
    // changed.
    EXPECT_EQ(lumReverseAction(1, h.get()), -554);
    EXPECT_EQ(colours(pictureIn(h.get())), current);
    EXPECT_EQ(lumReverseAction(1, h.get()), -554); // still one step to try
    EXPECT_EQ(lumReverseAction(2, h.get()), -1);   // and nothing undone to redo
}

TEST_F(UndoHistory, RecordingFailureIsTheOperationsResult)
{
    Handle h = loaded(2000, 1100, 8);
    // No usable temporary folder: the change stays, the state is not recorded.
    ::setenv("TMPDIR", (folder_.path() / "missing").c_str(), 1);
    const auto before = colours(pictureIn(h.get()));
    // The loaded state was written before TMPDIR changed, so only the gamma state's file fails.
    // The error is returned even though the pixels have changed.
    EXPECT_EQ(gamma(h.get(), 0.6), -554);
    EXPECT_NE(colours(pictureIn(h.get())), before);
    // The loaded state is still the only one recorded, so there is nothing earlier to go back to.
    EXPECT_EQ(lumReverseAction(1, h.get()), -1);
}

} // namespace
} // namespace lumora

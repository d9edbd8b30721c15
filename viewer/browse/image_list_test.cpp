// The image list and the visiting history with the real utility and picture
// libraries.
#include "etcetera.h"
#include "image_manager.h"
#include "lumora_binder.h"
#include "resource_library.h"
#include "reverse_buffer.h"
#include "scratch_test.h"

#include <QDir>
#include <QFile>

namespace pelora::viewer {
namespace {

// Runs against the real libraries from the build's binary folder. SetUp() stops a test when either
// did not load, because the tests call straight into them.
class ImageList : public testing::ScratchTest {
protected:
    void SetUp() override
    {
        ScratchTest::SetUp();
        ASSERT_TRUE(tessel.isLoaded());
        ASSERT_TRUE(lumora.isLoaded());
    }

    // A folder of empty files: the scan goes by name only.
    QString folderWith(const QStringList& names)
    {
        // Calls within one test share this folder, and files from an earlier call stay in it.
        const QString folder = scratch() + "/list";
        QDir().mkpath(folder);
        for (const QString& name : names)
            QFile(folder + "/" + name).open(QIODevice::WriteOnly);
        return folder;
    }

    // The names of the list, in list order, checking the links and indices.
    QStringList names(const CImageManager& images)
    {
        QStringList out;
        const ImageNode* previous = nullptr;
        int index = 0;
        for (const ImageNode* node = images.Head; node != nullptr; node = node->Next, ++index) {
            // Walking forward while comparing Prev and Index proves three things at once: the
            // backward links match, the indices run from 0 without gaps, and Count equals the
            // number of nodes.
            EXPECT_EQ(node->Index, index);
            EXPECT_EQ(node->Prev, previous);
            previous = node;
            out << node->Name;
        }
        EXPECT_EQ(images.Count, index);
        return out;
    }

    // A list of count nodes ("/0.png" ...), the current position on first.
    void makeList(CImageManager& images, int count)
    {
        // Names are sorted by the value of their digits, so node i is file i.png even with more
        // than ten files.
        QStringList files;
        for (int i = 0; i < count; ++i)
            files << QString::number(i) + ".png";
        images.Scan(nullptr, folderWith(files));
        ASSERT_EQ(images.Count, count);
        images.Navigate(NavigateFirst, 0);
    }

    // Must stand before tessel, which is constructed with it; members are built in the order of
    // their declaration.
    CResourceLibrary resources;
    CEtcetera tessel{PELORA_BIN_DIR, resources};
    CLumora lumora{PELORA_BIN_DIR};
};

TEST_F(ImageList, ScanKeepsDecodableNamesInNaturalNameOrder)
{
    // Created in an order unlike the one expected, with more names than a
    // directory's own order would put right by chance.
    const QString folder = folderWith({"img10.jpg", "b.txt", "img9.jpg", "B.png", "a.jpg", "img0096.jpg",
                                       "e.bmpx", "img_2.jpg", "IMG1.JPG", ".hidden.jpg", "c.PNG", "d.jpeg"});
    CImageManager images(tessel, lumora);
    images.Scan(nullptr, folder);
    EXPECT_TRUE(images.acceptedExtensions().contains("*.JPG"));
    EXPECT_EQ(images.FolderName, folder);
    // The text file, the .bmpx file and the hidden file are missing. The digits sort as 1, 9, 10
    // and 96 whatever their leading zeros, and the underscore comes after them. Each name starts
    // with a slash, so FolderName plus the name is the full path.
    EXPECT_EQ(names(images), (QStringList{"/a.jpg", "/B.png", "/c.PNG", "/d.jpeg", "/IMG1.JPG", "/img9.jpg",
                                          "/img10.jpg", "/img0096.jpg", "/img_2.jpg"}));

    EXPECT_EQ(images.Clear(nullptr), 0);
    EXPECT_EQ(images.Count, 0);
    EXPECT_TRUE(images.FolderName.isEmpty());
    EXPECT_EQ(images.Navigate(NavigateFirst, 0), nullptr);
}

TEST(NaturalNameOrder, DigitsByValueLettersWithoutCase)
{
    // Later rows cover the ties: with equal values the number with fewer leading zeros comes
    // first, and names that differ only in case put the capital first. The last row has numbers
    // too large for 64 bits, so a comparison that converts them to integers would fail it.
    struct Case {
        const char *first, *second;
    } ordered[] = {
        {"img9.jpg", "img10.jpg"},
        {"a.jpg", "B.jpg"},
        {"b.jpg", "C.jpg"},
        {"img2.jpg", "IMG10.jpg"},
        {"x1y2.jpg", "x1y10.jpg"},
        {"7.jpg", "0010.jpg"},
        {"img.jpg", "img1.jpg"},
        {"a", "a.jpg"},
        {"img1.jpg", "img01.jpg"},
        {"A.jpg", "a.jpg"},
        {"99999999999999999999.jpg", "100000000000000000000.jpg"},
    };
    // Each pair is tested both ways round, since a comparison that is true in both directions
    // would be useless for sorting.
    for (const Case& c : ordered) {
        const QString a = QString::fromUtf8(c.first), b = QString::fromUtf8(c.second);
        EXPECT_TRUE(naturalNameLess(a, b)) << c.first << " < " << c.second;
        EXPECT_FALSE(naturalNameLess(b, a)) << c.second << " < " << c.first;
    }
    // A name is not less than itself, as a sort requires of its comparison.
    EXPECT_FALSE(naturalNameLess(QStringLiteral("a.jpg"), QStringLiteral("a.jpg")));
}

TEST_F(ImageList, AnEmptyOrMissingFolderGivesAnEmptyList)
{
    CImageManager images(tessel, lumora);
    // Three ways to an empty list: no folder name, a folder that does not exist, and one without a
    // decodable file.
    for (const QString& folder : {QString(), scratch() + "/missing", folderWith({"notes.txt"})}) {
        images.Scan(nullptr, folder);
        EXPECT_EQ(images.Count, 0) << folder.toStdString();
        EXPECT_EQ(images.Head, nullptr);
    }
    images.CurrentIndex = 7;
    EXPECT_EQ(images.Navigate(NavigateLast, 0), nullptr);
    EXPECT_EQ(images.CurrentIndex, 7); // left alone without a list
}

TEST_F(ImageList, NavigateModes)
{
    CImageManager images(tessel, lumora);
    makeList(images, 4);
    struct Step {
        int mode, count, expected;
    };
    // Each row starts where the one before ended, so the order matters. Steps past an end stop
    // there: 2 forward 5 gives 3, and 1 backward 5 gives 0. A negative count and the unknown mode
    // 77 leave the position alone but still return the current node.
    const Step steps[] = {
        {NavigateForward, 2, 2},
        {NavigateForward, 5, 3},
        {NavigateBackward, 0, 3},
        {NavigateToIndex, 1, 1},
        {NavigateToIndex, 9, 3},
        {NavigateBackward, 2, 1},
        {NavigateBackward, 5, 0},
        {NavigateLast, 0, 3},
        {NavigateFirst, 0, 0},
        {NavigateForward, -1, 0},
        {77, 0, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.mode) + " " + std::to_string(step.count));
        const ImageNode* node = images.Navigate(step.mode, step.count);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->Index, step.expected);
        EXPECT_EQ(images.CurrentIndex, step.expected);
    }
}

// The utility library's generator, transcribed, to pick seeds whose draws
// have the properties a case needs.
uint32_t nextDraw(uint32_t state)
{
    // The result is both the draw and the next state. Unsigned arithmetic wraps at 2 to the power
    // 32, which the sequence relies on; if the library's generator changes, this must change with
    // it.
    return state * 1566083941u + 1u;
}

TEST_F(ImageList, RandomWalkBouncesAtTheEnds)
{
    CImageManager images(tessel, lumora);
    makeList(images, 2);
    // First draw: bit 0x1000 set (the direction stays) and r AND 3 = 3.
    uint32_t seed = 0;
    // Seed 0 draws 1, which has neither property, so the search moves on. Only the first draw
    // matters, as it already yields a step count other than zero.
    while (!((nextDraw(seed) & 0x1000u) != 0 && (nextDraw(seed) & 3u) == 3u))
        ++seed;
    tessel.tes().tesSetSeed(seed);
    images.setWalkDirection(1);
    const ImageNode* node = images.Navigate(NavigateRandom, 3);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->Index, 1); // 0 -> 1 -> 0 -> 1
    EXPECT_EQ(images.walkDirection(), 0);
}

TEST_F(ImageList, SixteenFruitlessDrawsStayPut)
{
    CImageManager images(tessel, lumora);
    makeList(images, 5);
    images.Navigate(NavigateToIndex, 2);
    // Only the top bit of a draw counts with this mask, so every draw below 0x80000000 means no
    // step.
    const uint32_t mask = 0x80000000u;
    uint32_t seed = 0;
    // Looks for a seed whose first 16 draws all lack the top bit. If the draws behave like random
    // ones, about one seed in 65536 will do, so the search stays short.
    for (;; ++seed) {
        uint32_t state = seed;
        bool allZero = true;
        for (int i = 0; i < 16 && allZero; ++i) {
            state = nextDraw(state);
            allZero = (state & mask) == 0;
        }
        if (allZero)
            break;
    }
    tessel.tes().tesSetSeed(seed);
    // The cast turns the mask into a negative number but keeps its bits. The walk gives up after
    // 16 draws and returns the node it started from.
    EXPECT_EQ(images.Navigate(NavigateRandom, static_cast<int32_t>(mask))->Index, 2);
}

TEST_F(ImageList, HistoryRetracesVisitsAndIgnoresRepeats)
{
    CReverseBuffer history(tessel);
    ASSERT_EQ(history.Reset(), 0);
    EXPECT_EQ(history.Capacity, 20);
    // The second 7 repeats the latest visit and is not stored, which leaves 4, 7, 9. Stepping back
    // from 9 therefore gives 7 and then 4, and one step forward returns to 7.
    for (int index : {4, 7, 7, 9})
        history.Record(index);
    EXPECT_EQ(history.Stored, 3);
    EXPECT_EQ(history.Pushes, 2);
    EXPECT_TRUE(history.canStepBack());
    EXPECT_EQ(history.Step(CommandHistoryBack), 7);
    EXPECT_EQ(history.Step(CommandHistoryBack), 4);
    EXPECT_FALSE(history.canStepBack());
    EXPECT_TRUE(history.canStepForward());
    EXPECT_EQ(history.Step(CommandHistoryForward), 7);
}

TEST_F(ImageList, TheTwentyFirstVisitOverwritesTheOldest)
{
    CReverseBuffer history(tessel);
    ASSERT_EQ(history.Reset(), 0);
    for (int index = 0; index < 20; ++index)
        history.Record(index);
    const int32_t oldest = history.Oldest;
    // The visits are 0 to 20, one more than the capacity of 20, so this one takes the place of
    // visit 0 and the oldest left is 1.
    history.Record(20);
    EXPECT_NE(history.Oldest, oldest);
    EXPECT_EQ(history.Stored, 20);
    // Stepping back as far as it goes ends on the oldest entry still kept.
    int32_t last = -1;
    // 25 tries are more than 20 entries allow. Negative results are passed over, so last keeps the
    // final index that was really reached.
    for (int i = 0; i < 25; ++i) {
        const int32_t value = history.Step(CommandHistoryBack);
        if (value >= 0)
            last = value;
    }
    EXPECT_EQ(last, 1);
}

TEST_F(ImageList, ANewHistoryHasNothingToStepThrough)
{
    CReverseBuffer history(tessel);
    EXPECT_EQ(history.Step(CommandHistoryBack), -1); // never created
    ASSERT_EQ(history.Reset(), 0);
    // A single visit is the current position itself, so there is nothing before or after it to
    // step to.
    history.Record(3);
    EXPECT_EQ(history.Pushes, 1);
    EXPECT_FALSE(history.canStepBack());
    EXPECT_FALSE(history.canStepForward());
}

} // namespace
} // namespace pelora::viewer

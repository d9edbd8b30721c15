// The four binders against the real libraries of the build, and the copies
// of them that start-up must refuse.
#include "corvel_binder.h"
#include "kestra_binder.h"
#include "lumora_binder.h"
#include "scratch_test.h"
#include "tessel_binder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstddef>
#include <vector>

namespace pelora::viewer {
namespace {

using testing::copyPatched;

const std::string Bin = PELORA_BIN_DIR;

// Every slot of a binder is resolved from the library of the same name; the
// table lists them in the binder's slot order.
template <typename Entries>
std::vector<void*> slotTable(const Entries& entries)
{
    static_assert(sizeof(Entries) % sizeof(void*) == 0);
    std::vector<void*> out(sizeof(Entries) / sizeof(void*));
    std::memcpy(out.data(), &entries, sizeof(Entries));
    return out;
}

TEST(Binders, ResolveEverySlotOfTheRealLibrariesInSlotOrder)
{
    CTessel tessel(Bin);
    CLumora lumora(Bin);
    CKestra kestra(Bin);
    CCorvel corvel(Bin);
    ASSERT_TRUE(tessel.isLoaded());
    ASSERT_TRUE(lumora.isLoaded());
    ASSERT_TRUE(kestra.isLoaded());
    ASSERT_TRUE(corvel.isLoaded());

    const auto tesSlots = slotTable(tessel.tes());
    ASSERT_EQ(tesSlots.size(), 87u);
    for (size_t i = 0; i < tesSlots.size(); ++i)
        EXPECT_NE(tesSlots[i], nullptr) << "tessel slot " << i;
    // The irregular tail and a few fixed positions of the contract's slot order.
    EXPECT_EQ(tesSlots[9], reinterpret_cast<void*>(tessel.tes().tesGetFileVersionEx));
    EXPECT_EQ(tesSlots[15], reinterpret_cast<void*>(tessel.tes().tesSearchDirectory));
    EXPECT_EQ(tesSlots[77], reinterpret_cast<void*>(tessel.tes().tesBitArray));
    EXPECT_EQ(tesSlots[79], reinterpret_cast<void*>(tessel.tes().tesStack));
    EXPECT_EQ(tesSlots[82], reinterpret_cast<void*>(tessel.tes().tesCopyMemory));
    EXPECT_EQ(tesSlots[86], reinterpret_cast<void*>(tessel.tes().tesGetWorkArea));

    const auto lumSlots = slotTable(lumora.lum());
    ASSERT_EQ(lumSlots.size(), size_t(CLumora::SlotCount));
    for (size_t i = 0; i < lumSlots.size(); ++i)
        EXPECT_NE(lumSlots[i], nullptr) << "lumora slot " << i;
    EXPECT_EQ(lumSlots[13], reinterpret_cast<void*>(lumora.lum().lumLoadImage));
    EXPECT_EQ(lumSlots[21], reinterpret_cast<void*>(lumora.lum().lumGetFileVersion));

    for (void* slot : slotTable(kestra.kes()))
        EXPECT_NE(slot, nullptr);
    for (void* slot : slotTable(corvel.cor()))
        EXPECT_NE(slot, nullptr);
}

TEST(Binders, AMissingLibraryLeavesAnEmptyBinder)
{
    QTemporaryDir empty;
    // Nothing beside the program and nothing on the search path by that name.
    CKestra kestra(empty.path().toStdString());
    if (kestra.isLoaded())
        GTEST_SKIP() << "a libkestra.so is on the system search path";
    for (void* slot : slotTable(kestra.kes()))
        EXPECT_EQ(slot, nullptr);
}

TEST(Binders, AUtilityLibraryWithoutFileVersionExCountsAsMissing)
{
    // A real library of the system under the utility library's name: it
    // loads, but it is not the utility library.
    QTemporaryDir folder;
    ASSERT_TRUE(QFile::copy(QString::fromStdString(Bin + "/liblumora.so"), folder.filePath("libtessel.so")));
    CTessel tessel(folder.path().toStdString());
    EXPECT_FALSE(tessel.isLoaded());
    for (void* slot : slotTable(tessel.tes()))
        EXPECT_EQ(slot, nullptr);
}

TEST(Binders, AGestureLibraryOfMajorVersionFourIsRefused)
{
    QTemporaryDir folder;
    copyPatched(QString::fromStdString(Bin + "/libcorvel.so"), folder.filePath("libcorvel.so"),
                "\"version\":\"3.0.0.0\"", "\"version\":\"4.0.0.0\"");
    CCorvel corvel(folder.path().toStdString());
    EXPECT_FALSE(corvel.isLoaded());
    for (void* slot : slotTable(corvel.cor()))
        EXPECT_EQ(slot, nullptr);

    // The untouched library of version 3 is accepted.
    CCorvel real(Bin);
    EXPECT_TRUE(real.isLoaded());
}

TEST(Binders, ReportTemplateRecordsAddUp)
{
    for (uint32_t id : {64000u, 64001u}) {
        const KesTemplateJob job = CKestra::reportTemplateJob(id);
        uint32_t sum = 0;
        for (uint32_t part : job.PartLengths)
            sum += part;
        EXPECT_EQ(job.ResourceId, id);
        EXPECT_EQ(job.TotalLength, sum);
        EXPECT_EQ(job.TotalLength, id == 64001u ? 2183u : 1765u);
    }
}

TEST(Binders, TheProgramLinksNoneOfTheFourLibraries)
{
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), QString::fromStdString(Bin + "/pelora")});
    ASSERT_TRUE(readelf.waitForFinished(30000));
    const QByteArray dynamic = readelf.readAllStandardOutput();
    ASSERT_TRUE(dynamic.contains("NEEDED"));
    for (const char* name : {"libtessel", "liblumora", "libkestra", "libcorvel", "libPelora"})
        EXPECT_FALSE(dynamic.contains(name)) << name;
}

} // namespace
} // namespace pelora::viewer

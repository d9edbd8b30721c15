// The About dialog's rows as pure functions of chosen facts.
#include "about_dialog.h"

#include <gtest/gtest.h>

#include <cstring>

namespace pelora::viewer {
namespace {

TEST(AboutRows, ExtensionsAreSpreadOverThreeRows)
{
    // 30 extensions, one pair each: 8, 9, 9 shown, the last 4 dropped.
    QByteArray many;
    // Each entry adds two bars, so the closing one returns to description mode before the next
    // entry. Without it, every second description would be read as patterns.
    for (int i = 0; i < 30; ++i)
        many += QStringLiteral("F%1 (*.e%1)|*.e%1|").arg(i, 2, 10, QChar(u'0')).toUtf8();
    const std::array<QString, 3> rows = extensionRows(many);
    EXPECT_EQ(rows[0], ".E00.E01.E02.E03.E04.E05.E06.E07");
    EXPECT_EQ(rows[1], ".E08.E09.E10.E11.E12.E13.E14.E15.E16");
    EXPECT_EQ(rows[2], ".E17.E18.E19.E20.E21.E22.E23.E24.E25");

    // The descriptions name the same patterns in brackets, yet each extension comes out once, and
    // the lower-case "gif" is raised to upper case.
    const std::array<QString, 3> few =
        extensionRows("BMP (*.BMP;*.DIB;*.RLE)|*.BMP;*.DIB;*.RLE|GIF (*.gif)|*.gif|");
    EXPECT_EQ(few[0], ".BMP.DIB.RLE.GIF");
    EXPECT_TRUE(few[1].isEmpty());
    EXPECT_TRUE(few[2].isEmpty());
    // An empty filter must give empty rows, not fail.
    EXPECT_TRUE(extensionRows("").at(0).isEmpty());
}

TEST(AboutRows, InformationValuesTruncateAndShift)
{
    SystemFacts facts;
    // The fraction is cut off, not rounded: 2992 is expected, not 2993.
    facts.cpu.clock = 2992.7f;
    std::strcpy(facts.cpu.vendor, "GenuineIntel");
    std::strcpy(facts.cpu.name, "Some CPU");
    // The extra 12345 bytes are less than one mebibyte and must vanish in the shift, leaving
    // 16384.
    facts.memory.totalPhysical = (16ull << 30) + 12345;
    facts.memory.availablePhysical = 5ull << 30;
    facts.memory.memoryLoad = 68;
    facts.os.major = 6;
    facts.os.minor = 1;
    facts.os.build = 7;
    std::strcpy(facts.os.servicePack, "Debian GNU/Linux 12");
    const std::array<QString, 13> v = informationValues(facts, "%d.%d.%d  %s");
    EXPECT_EQ(v[1], "GenuineIntel");
    EXPECT_EQ(v[2], "Some CPU");
    EXPECT_EQ(v[3], "2992");
    EXPECT_EQ(v[5], "16384");
    EXPECT_EQ(v[6], "5120");
    EXPECT_EQ(v[7], "68");
    EXPECT_EQ(v[9], "6.1.7  Debian GNU/Linux 12");
    // Rows 0, 4 and 8 are section heads; 10 to 12 stay empty because filterRead is false.
    for (int r : {0, 4, 8, 10, 11, 12})
        EXPECT_TRUE(v[static_cast<size_t>(r)].isEmpty()) << r; // no filter was read
}

} // namespace
} // namespace pelora::viewer

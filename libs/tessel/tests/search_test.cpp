// Directory search on real folders: filters, callback protocol, list file,
// recursion and link loops.
#include "temp_folder.h"
#include "tessel.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Runs directory searches and related file-name functions on small folder trees built for each
// test, with a check of the random generator at the end. Searches report through a C callback, and
// the recorder below stores those calls so that a test can examine them once the search has
// returned. The start and end of a search are reported as calls too, with indices that are not
// positive, while found entries count up from 1. The file-name tests pass buffers that serve as
// both input and output.
struct Call {
    int32_t index;
    std::string path;
    uint32_t attributes;
};

// The C callback has no object of its own, so the user value carries the recorder's address. The
// recorder must therefore stay alive and in the same place until the search is over.
struct Recorder {
    std::vector<Call> calls;
    int32_t stopAt = -1; // the index whose call returns 0

    static int64_t callback(int32_t index, const char* path, uint32_t attributes, uint64_t user)
    {
        auto* self = reinterpret_cast<Recorder*>(user);
        // A null path becomes a marker text, because building a std::string from a null pointer is
        // undefined.
        self->calls.push_back({index, path ? path : "<null>", attributes});
        return index == self->stopAt ? 0 : 1;
    }
    TesSearchCallback record() { return {&Recorder::callback, reinterpret_cast<uint64_t>(this)}; }

    // Leaves out the start and end calls, whose indices are not above zero.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> paths;
        for (const auto& c : calls)
            if (c.index > 0)
                paths.push_back(c.path);
        return paths;
    }
};

// Built by appending: GCC 12 warns falsely (-Wrestrict) on "f" + std::to_string(i).
std::string numbered(const char* prefix, int number, const char* suffix)
{
    std::string name(prefix);
    name += std::to_string(number);
    name += suffix;
    return name;
}

// Works on a copy, so the caller keeps the reported order; it is for tests where the file system's
// order does not matter.
std::vector<std::string> sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

TEST(SearchDirectory, ViewerFlagsReportFilesNotHiddenOrSpecial)
{
    TempFolder dir;
    const auto a = dir.write("a.jpg", "x");
    const auto b = dir.write("b.png", "x");
    const auto readOnly = dir.write("c.jpg", "x");
    chmod(readOnly.c_str(), 0444);
    dir.write(".hidden.jpg", "x");
    mkdir((dir / "sub").c_str(), 0755);
    mkfifo((dir / "pipe").c_str(), 0644);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir / "sock";
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    const int s = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    Recorder recorder;
    const auto callback = recorder.record();
    EXPECT_EQ(tesSearchDirectory(0x500, dir.path().c_str(), "*.*", nullptr, &callback), TES_OK);
    close(s);

    ASSERT_GE(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls.front().index, TES_SEARCH_START);
    EXPECT_EQ(recorder.calls.front().path, "<null>");
    EXPECT_EQ(recorder.calls.back().index, TES_SEARCH_END);
    EXPECT_EQ(sorted(recorder.entries()), sorted({a, b, readOnly}));
    // Indices run 1, 2, 3 in reporting order.
    for (size_t i = 1; i + 1 < recorder.calls.size(); ++i)
        EXPECT_EQ(recorder.calls[i].index, static_cast<int32_t>(i));
    for (const auto& c : recorder.calls) {
        if (c.path == readOnly) {
            EXPECT_EQ(c.attributes, TES_ATTRIBUTE_ARCHIVE | TES_ATTRIBUTE_READONLY);
        }
    }
}

TEST(SearchDirectory, AttributeFlagsTable)
{
    TempFolder dir;
    const auto plain = dir.write("plain", "x");
    chmod(plain.c_str(), 0644);
    const auto hidden = dir.write(".hidden", "x");
    const auto fifo = dir / "fifo";
    mkfifo(fifo.c_str(), 0644);
    const auto sub = dir / "sub";
    mkdir(sub.c_str(), 0755);

    struct Case {
        uint32_t flags;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {0x0000, {}}, // regular files carry the archive attribute
        {0x0100, {plain}},
        {0x0300, {plain, hidden}},
        {0x0900, {plain, fifo}},
        {0x0002, {dir.path(), sub}}, // directories only: no attribute to refuse them
        {0x0102, {dir.path(), plain, sub}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        Recorder recorder;
        const auto callback = recorder.record();
        EXPECT_EQ(tesSearchDirectory(c.flags, dir.path().c_str(), "*", nullptr, &callback), TES_OK);
        auto got = recorder.entries();
        if (!got.empty() && (c.flags & 0x2)) {
            EXPECT_EQ(got.front(), dir.path()); // the start is reported first
        }
        EXPECT_EQ(sorted(got), sorted(c.expected));
    }
}

TEST(SearchDirectory, CallbackStopsAtStartOrThirdEntry)
{
    TempFolder dir;
    for (int i = 0; i < 6; ++i)
        dir.write(numbered("f", i, ""), "x");

    Recorder atStart;
    atStart.stopAt = 0;
    auto callback = atStart.record();
    EXPECT_EQ(tesSearchDirectory(0x100, dir.path().c_str(), "*", nullptr, &callback), TES_SEARCH_STOPPED);
    // The end call arrives even when the start call has refused the search, so a caller can rely
    // on it for cleaning up.
    ASSERT_EQ(atStart.calls.size(), 2u);
    EXPECT_EQ(atStart.calls[1].index, TES_SEARCH_END);

    Recorder atThird;
    atThird.stopAt = 3;
    callback = atThird.record();
    // The list lies in the folder being searched, and the pattern f* keeps it out of its own
    // results.
    const std::string list = dir / "list.txt";
    EXPECT_EQ(tesSearchDirectory(0x100, dir.path().c_str(), "f*", list.c_str(), &callback),
              TES_SEARCH_STOPPED);
    ASSERT_EQ(atThird.entries().size(), 3u);
    EXPECT_EQ(atThird.calls.back().index, TES_SEARCH_END);
    const auto e = atThird.entries();
    // The entry whose callback stopped the search is still in the list, and the list stays on disk
    // after the stop.
    EXPECT_EQ(readWholeFile(list), e[0] + "\r\n" + e[1] + "\r\n" + e[2] + "\r\n");
}

TEST(SearchDirectory, ListFileHoldsEveryPathAndGoesWhenEmpty)
{
    TempFolder dir;
    // A second folder keeps the list file away from the files being searched.
    TempFolder out;
    const auto a = dir.write("a.jpg", "x");
    const std::string list = out / "list.txt";
    // Without a callback the list file alone receives the results.
    EXPECT_EQ(tesSearchDirectory(0x100, dir.path().c_str(), "*.jpg", list.c_str(), nullptr), TES_OK);
    EXPECT_EQ(readWholeFile(list), a + "\r\n");

    Recorder recorder;
    const auto callback = recorder.record();
    EXPECT_EQ(tesSearchDirectory(0x100, dir.path().c_str(), "*.gif", list.c_str(), &callback), TES_OK);
    // The list from the previous search existed here, so a search without matches has to remove it
    // and not just skip writing.
    EXPECT_FALSE(std::filesystem::exists(list));
    EXPECT_EQ(recorder.calls.size(), 2u); // start and end only

    Recorder never;
    const auto neverCallback = never.record();
    // The parent folder does not exist, so the list cannot be created; the search must fail before
    // it makes even the start call.
    const std::string unwritable = out / "missing-folder/list.txt";
    EXPECT_EQ(tesSearchDirectory(0x100, dir.path().c_str(), "*", unwritable.c_str(), &neverCallback),
              TES_SEARCH_LIST_FILE);
    EXPECT_TRUE(never.calls.empty());
    EXPECT_EQ(tesSearchDirectory(0x100, nullptr, "*", nullptr, nullptr), TES_ERROR);
    EXPECT_EQ(tesSearchDirectory(0x100, dir.path().c_str(), nullptr, nullptr, nullptr), TES_ERROR);
}

TEST(SearchDirectory, RecursionEntersOnlyMatchingFoldersAndEndsLinkLoops)
{
    TempFolder dir;
    // This folder's name matches *.jpg and the next one's does not, which decides whether the
    // search enters them.
    mkdir((dir / "trip.jpg").c_str(), 0755);
    mkdir((dir / "other").c_str(), 0755);
    const auto inner = dir.write("trip.jpg/x.jpg", "x");
    dir.write("other/y.jpg", "x");
    const auto top = dir.write("top.JPG", "x");

    Recorder recorder;
    auto callback = recorder.record();
    EXPECT_EQ(tesSearchDirectory(0x101, dir.path().c_str(), "*.jpg", nullptr, &callback), TES_OK);
    // y.jpg is absent because its folder was not entered, and top.JPG is present because matching
    // ignores case.
    EXPECT_EQ(sorted(recorder.entries()), sorted({inner, top}));

    // A link back to the top folder: every folder is searched once.
    symlink(dir.path().c_str(), (dir / "other/loop").c_str());
    Recorder loop;
    callback = loop.record();
    EXPECT_EQ(tesSearchDirectory(0x103, dir.path().c_str(), "*", nullptr, &callback), TES_OK);
    const auto entries = loop.entries();
    // The link leads back to the folder holding this file, so a second visit would count it twice.
    EXPECT_EQ(std::count(entries.begin(), entries.end(), top), 1);
    // The link itself is still reported as an entry, even though following it leads nowhere new.
    EXPECT_EQ(std::count(entries.begin(), entries.end(), dir / "other/loop"), 1);
}

// Large folders are read in parallel; the report keeps the file system's
// listing order and misses nothing.
TEST(SearchDirectory, LargeFolderInListingOrder)
{
    TempFolder dir;
    // 7919 and 3000 have no common factor, so the numbers 0, 1919, 838 and so on reach each of the
    // 3000 names once, in scattered order.
    for (int i = 0; i < 3000; ++i)
        dir.write(numbered("p", i * 7919 % 3000, ".jpg"), "");
    std::vector<std::string> listed;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        listed.push_back(entry.path().string());
    Recorder recorder;
    const auto callback = recorder.record();
    EXPECT_EQ(tesSearchDirectory(0x500, dir.path().c_str(), "*.*", nullptr, &callback), TES_OK);
    // Compared without sorting, so results from parallel reading must be put back in order before
    // they are reported.
    EXPECT_EQ(recorder.entries(), listed);
}

TEST(FileNames, LongAndShortFormsUsePrefilledCapacity)
{
    TempFolder dir;
    const auto file = dir.write("a long file name.jpg", "x");
    // realpath resolves links in the temporary folder's own path, which the library's answer would
    // otherwise not match. It allocates the result, so the test frees it.
    char* resolved = realpath(file.c_str(), nullptr);
    const std::string canonical(resolved);
    free(resolved);

    // The 300 filler characters state the capacity, as the function is given no separate size.
    std::string buffer(300, '#');
    EXPECT_EQ(tesGetLongFileName(file.c_str(), buffer.data()), static_cast<int32_t>(canonical.size()));
    EXPECT_STREQ(buffer.c_str(), canonical.c_str());

    char small[6] = "#####";
    // When the buffer is too small the result is the room needed, terminator included; on success,
    // as above, it is the length without it.
    EXPECT_EQ(tesGetShortFileName(file.c_str(), small), static_cast<int32_t>(canonical.size() + 1));
    EXPECT_STREQ(small, "#####");
    EXPECT_EQ(tesGetShortFileName(nullptr, small), 5);
    EXPECT_EQ(tesGetLongFileName((dir / "missing").c_str(), buffer.data()), 0);
}

TEST(FileNames, TempFileTakesThreeCharacterPrefix)
{
    TempFolder dir;
    setenv("TMPDIR", dir.path().c_str(), 1);
    // The buffer first supplies the prefix and then receives the full path, so it has to be far
    // larger than the prefix.
    char buffer[260] = "TR4extra";
    ASSERT_EQ(tesGetTempFileName(buffer), TES_OK);
    unsetenv("TMPDIR");
    const std::string name(buffer);
    EXPECT_EQ(name.rfind(dir / "TR4", 0), 0u);
    // The function creates the file and does not merely propose a name; the file is empty.
    EXPECT_TRUE(std::filesystem::is_regular_file(name));
    EXPECT_EQ(std::filesystem::file_size(name), 0u);
    // A prefix with path characters could place the file outside the temporary folder, so it is
    // refused.
    char escape[260] = "../";
    EXPECT_EQ(tesGetTempFileName(escape), TES_ERROR);
}

TEST(FileNames, SpecialFoldersAndSystemPaths)
{
    TempFolder home;
    // Copied into a string at once, because the pointer from getenv may not survive the setenv
    // below.
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "cfg").c_str(), 1);
    std::filesystem::create_directories(home / "cfg");
    // One entry starts with $HOME and must be expanded, while the other is absolute and must come
    // back unchanged.
    home.write("cfg/user-dirs.dirs", "# comment\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n"
                                     "XDG_DESKTOP_DIR=\"/elsewhere/desk\"\n");
    char buffer[260];
    EXPECT_NE(tesGetSpecialFolderPath(buffer, 39), 0);
    EXPECT_EQ(std::string(buffer), home / "Bilder");
    EXPECT_NE(tesGetSpecialFolderPath(buffer, 16), 0);
    EXPECT_STREQ(buffer, "/elsewhere/desk");
    // The file has no entry for this folder, so the answer falls back to a name under the home
    // folder.
    EXPECT_NE(tesGetSpecialFolderPath(buffer, 5), 0);
    EXPECT_EQ(std::string(buffer), home / "Documents");
    EXPECT_NE(tesGetSpecialFolderPath(buffer, 26), 0);
    EXPECT_EQ(std::string(buffer), home / "cfg");
    EXPECT_NE(tesGetSpecialFolderPath(buffer, 40), 0);
    EXPECT_EQ(std::string(buffer), home.path());
    EXPECT_FALSE(std::filesystem::exists(home / "Documents")); // reported, not created
    // An unsupported folder number returns 0.
    EXPECT_EQ(tesGetSpecialFolderPath(buffer, 7), 0);
    unsetenv("XDG_CONFIG_HOME");
    // HOME is put back because later tests run in the same process.
    setenv("HOME", savedHome.c_str(), 1);

    EXPECT_EQ(tesGetWindowsPath(1, buffer), TES_OK);
    EXPECT_TRUE(std::filesystem::is_directory(buffer));
    EXPECT_EQ(tesGetWindowsPath(2, buffer), TES_OK);
    EXPECT_TRUE(std::filesystem::is_directory(buffer));
    EXPECT_EQ(tesGetWindowsPath(3, buffer), TES_ERROR);
}

TEST(Random, SequenceFromSeedZeroAndSharedState)
{
    // The values that follow fit the rule state times 1566083941 plus 1, modulo 2 to the power 32:
    // from 0 it gives 1, then 1566083942.
    tesSetSeed(0);
    EXPECT_EQ(tesRand0i(), 1u);
    EXPECT_EQ(tesRand0i(), 1566083942u);
    EXPECT_EQ(tesRand0i(), 3769590079u);
    tesSetSeed(0);
    // The double is the new state divided by 2 to the power 32, so state 1 gives this fraction.
    EXPECT_EQ(tesRand0d(), 2.3283064365386963e-10);
    EXPECT_EQ(tesRand0i(), 1566083942u); // the double draw advanced the same state
    EXPECT_EQ(tesRand0d(), 3769590079u * 2.3283064365386963e-10);
    // The seed whose next state is 0xFFFFFFFF: the largest draw stays below 1.
    tesSetSeed(0x2B12A326u);
    const double largest = tesRand0d();
    EXPECT_LT(largest, 1.0);
    // The quotient is exact in a double; in a float it would round up to 1.
    EXPECT_EQ(largest, 4294967295.0 / 4294967296.0);
}

} // namespace

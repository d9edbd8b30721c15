// Registry exports on real hive files in a temporary registry folder.
#include "temp_folder.h"
#include "tessel.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Writes values through the registry functions, reads them back, and also opens the hive as plain
// text to check what reached the disk. A fixture points the library at a fresh folder through an
// environment variable, and its set and get helpers work on the current-user root, whose hive is
// user.reg. Tests that need particular contents write that file themselves before calling the
// library. The last two tests fork, because they check what separate processes may do to one
// shared hive: write at the same time, or die in the middle of a write.
constexpr const char* kKey = "Software\\Halvane\\Pelora";

// GoogleTest builds a new fixture object for each test, so folder_ is new as well and no hive
// carries over from one test to the next.
class Registry : public ::testing::Test {
protected:
    void SetUp() override { setenv("TESSEL_REGISTRY_DIR", folder_.path().c_str(), 1); }
    // Runs before folder_ is destroyed, so the variable does not outlast the folder it names.
    void TearDown() override { unsetenv("TESSEL_REGISTRY_DIR"); }

    // An empty vector may hand over a null pointer with size 0, which the library has to accept as
    // an empty value.
    static int32_t set(const char* name, uint32_t type, const std::vector<uint8_t>& bytes,
                       const char* key = kKey)
    {
        return tesSetRegData(TES_HKEY_CURRENT_USER, key, name, type, bytes.data(),
                             static_cast<uint32_t>(bytes.size()));
    }
    // Asks for the size first and then reads into a buffer of exactly that size. When the value
    // cannot be found the result is an empty vector, so a test that must tell this from an empty
    // value has to pass result.
    static std::vector<uint8_t> get(const char* name, int32_t* result = nullptr, const char* key = kKey)
    {
        uint32_t size = 0;
        int32_t r = tesGetRegData(TES_REG_QUERY_SIZE, TES_HKEY_CURRENT_USER, key, name, 0, nullptr, &size);
        std::vector<uint8_t> bytes(size);
        if (r == TES_OK) {
            // A size of 0 on input states no capacity, so the read relies on the buffer having
            // been sized by the query just before.
            size = 0;
            r = tesGetRegData(TES_REG_READ, TES_HKEY_CURRENT_USER, key, name, 0, bytes.data(), &size);
        }
        if (result)
            *result = r;
        return bytes;
    }
    std::string hive() const { return folder_ / "user.reg"; }

    TempFolder folder_;
};

// Built by appending: GCC 12 warns falsely (-Wrestrict) on "W" + std::to_string(...).
std::string writerValueName(int writer, int value)
{
    std::string name("W");
    name += std::to_string(writer);
    // The separator keeps names unique: without it writer 1 with value 12 and writer 11 with value
    // 2 would both be W112.
    name += '_';
    name += std::to_string(value);
    return name;
}

// Registry strings are stored with their terminator, so "abc" is four bytes unless terminated is
// false.
std::vector<uint8_t> text(const std::string& s, bool terminated = true)
{
    std::vector<uint8_t> bytes(s.begin(), s.end());
    if (terminated)
        bytes.push_back(0);
    return bytes;
}

TEST_F(Registry, EveryTypeAndAwkwardTextComesBackByteForByte)
{
    struct Case {
        const char* name;
        uint32_t type;
        std::vector<uint8_t> bytes;
        std::vector<uint8_t> readBack = {}; // when it differs from bytes
    };
    const std::vector<Case> cases = {
        {"Plain", TES_REG_SZ, text("/home/me/Pictures")},
        {"Quotes \"and\" \\slashes\\", TES_REG_SZ, text("say \"hi\" C:\\path\\")},
        {"LineBreaks", TES_REG_SZ, text("one\r\ntwo\nthree")},
        {"NonAscii", TES_REG_SZ, text("写真 Ärger ✓")},
        // Printable text given without its terminator is stored as text and
        // comes back terminated.
        {"Unterminated", TES_REG_SZ, text("abc", false), text("abc")},
        {"UnterminatedControl", TES_REG_SZ, text("a\tb", false)},
        {"UnterminatedEmpty", TES_REG_SZ, {}, text("")},
        {"EmptyString", TES_REG_SZ, text("")},
        {"Expand", TES_REG_EXPAND_SZ, text("$HOME/x")},
        {"Binary", TES_REG_BINARY, {0, 1, 2, 0xff, '\n', '"'}},
        {"EmptyBinary", TES_REG_BINARY, {}},
        {"Dword", TES_REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
        {"ShortDword", TES_REG_DWORD, {1, 2}},
        {"Multi", TES_REG_MULTI_SZ, {'a', 0, 'b', 'c', 0, 0}},
        {"Qword", TES_REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"", TES_REG_SZ, text("default value")},
    };
    for (const auto& c : cases)
        ASSERT_EQ(set(c.name, c.type, c.bytes), TES_OK) << c.name;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t result = -99;
        EXPECT_EQ(get(c.name, &result), c.readBack.empty() ? c.bytes : c.readBack);
        EXPECT_EQ(result, TES_OK);
    }
    const std::string file = readWholeFile(hive());
    EXPECT_EQ(file.rfind("REGEDIT4\n", 0), 0u);
    EXPECT_NE(file.find("\n\"Plain\"=\"/home/me/Pictures\"\n"), std::string::npos) << file;
    EXPECT_NE(file.find("\n\"Unterminated\"=\"abc\"\n"), std::string::npos);
    EXPECT_NE(file.find("\n\"UnterminatedEmpty\"=\"\"\n"), std::string::npos) << file;
    EXPECT_NE(file.find("\n\"EmptyString\"=\"\"\n"), std::string::npos);
    EXPECT_NE(file.find("\n\"NonAscii\"=\"写真 Ärger ✓\"\n"), std::string::npos);
    EXPECT_NE(file.find("\n\"LineBreaks\"=hex(1):"), std::string::npos);
    EXPECT_NE(file.find("\n\"UnterminatedControl\"=hex(1):61,09,62\n"), std::string::npos);
    // No lock file is left once the writers are done.
    EXPECT_FALSE(std::filesystem::exists(hive() + ".lock"));
    EXPECT_NE(file.find("\"Dword\"=dword:12345678\n"), std::string::npos);
    EXPECT_NE(file.find("\"Quotes \\\"and\\\" \\\\slashes\\\\\"=\"say \\\"hi\\\" C:\\\\path\\\\\"\n"),
              std::string::npos);
}

TEST_F(Registry, NamesIgnoreCaseAndRewritingReplaces)
{
    ASSERT_EQ(set("Zoom", TES_REG_DWORD, {1, 0, 0, 0}), TES_OK);
    // Key and name differ from the first write only in case, so this must replace the value and
    // not add a second one.
    ASSERT_EQ(set("ZOOM", TES_REG_DWORD, {2, 0, 0, 0}, "software\\HALVANE\\pelora"), TES_OK);
    EXPECT_EQ(get("zoom"), (std::vector<uint8_t>{2, 0, 0, 0}));
    const std::string file = readWholeFile(hive());
    // The spelling of the first write stays in the file, and only the number changes.
    EXPECT_NE(file.find("[Software\\Halvane\\Pelora]\n\"Zoom\"=dword:00000002\n"), std::string::npos);
}

TEST_F(Registry, SizeQueriesAndFailures)
{
    ASSERT_EQ(set("Folder", TES_REG_SZ, text("abcdef")), TES_OK);
    uint32_t size = 0;
    uint8_t buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    // Mode 1 reports the size and reads nothing.
    EXPECT_EQ(tesGetRegData(1, TES_HKEY_CURRENT_USER, kKey, "Folder", 0, buffer, &size), TES_OK);
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(buffer[0], 'x');
    // A stated capacity below the value's size is not written past.
    size = 3;
    EXPECT_EQ(tesGetRegData(2, TES_HKEY_CURRENT_USER, kKey, "Folder", 0, buffer, &size), TES_ERROR);
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(buffer[0], 'x');
    size = sizeof buffer;
    EXPECT_EQ(tesGetRegData(2, TES_HKEY_CURRENT_USER, kKey, "Folder", 0, buffer, &size), TES_OK);
    EXPECT_EQ(size, 7u);
    EXPECT_STREQ(reinterpret_cast<char*>(buffer), "abcdef");

    size = 5;
    EXPECT_EQ(tesGetRegData(2, TES_HKEY_CURRENT_USER, kKey, "Missing", 0, buffer, &size), TES_ERROR);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(tesGetRegData(2, TES_HKEY_CURRENT_USER, "No\\Such\\Key", "Folder", 0, buffer, &size),
              TES_ERROR);
    EXPECT_EQ(tesGetRegData(2, 6, kKey, "Folder", 0, buffer, &size), TES_ERROR);
    EXPECT_EQ(tesGetRegData(2, TES_HKEY_CURRENT_USER, kKey, "Folder", 0, buffer, nullptr), TES_ERROR);
    EXPECT_EQ(tesSetRegData(0, kKey, "x", 1, buffer, 1), TES_ERROR);
    EXPECT_EQ(tesSetRegData(TES_HKEY_CURRENT_USER, kKey, "bad\nname", 1, buffer, 1), TES_ERROR);
    EXPECT_EQ(tesSetRegData(TES_HKEY_CURRENT_USER, kKey, "x", 3, nullptr, 4), TES_ERROR);
    // Another root is another file.
    EXPECT_EQ(tesSetRegData(TES_HKEY_LOCAL_MACHINE, kKey, "x", 3, buffer, 1), TES_OK);
    EXPECT_TRUE(std::filesystem::exists(folder_ / "local_machine.reg"));
}

TEST_F(Registry, DamagedHiveIsNeitherReadNorOverwritten)
{
    const std::vector<std::string> damaged = {
        "REGEDIT5\n[A]\n\"x\"=dword:00000001\n",
        "REGEDIT4\n\"x\"=dword:00000001\n",  // value before any key
        "REGEDIT4\n[A]\n\"x\"=dword:0001\n", // short dword
        "REGEDIT4\n[A]\n\"x\"=hex:0g\n",     // not hex
        "REGEDIT4\n[A]\n\"x\"=hex:01,\n",    // dangling comma at the end of the file
        "REGEDIT4\n[A]\n\"x=\"y\"\n",        // broken quoting
        "REGEDIT4\n[A]\n\"x\"=\"a\\qb\"\n",  // unknown escape
        "REGEDIT4\n[A]\ngarbage\n",
        "REGEDIT4\n[A\n",
    };
    for (const auto& content : damaged) {
        SCOPED_TRACE(content);
        std::ofstream(hive(), std::ios::binary | std::ios::trunc) << content;
        int32_t result = 0;
        get("x", &result, "A");
        EXPECT_EQ(result, TES_ERROR);
        EXPECT_EQ(set("y", TES_REG_DWORD, {1, 0, 0, 0}, "A"), TES_ERROR);
        EXPECT_EQ(readWholeFile(hive()), content);
    }
}

TEST_F(Registry, ReadsContinuedHexLinesAndCrLf)
{
    std::ofstream(hive(), std::ios::binary) << "REGEDIT4\r\n\r\n; written elsewhere\r\n[A\\B]\r\n"
                                               "\"x\"=hex(7):61,00,\\\r\n  62,00,00\r\n@=\"d\"\r\n";
    int32_t result = 0;
    EXPECT_EQ(get("x", &result, "A\\B"), (std::vector<uint8_t>{'a', 0, 'b', 0, 0}));
    EXPECT_EQ(result, TES_OK);
    EXPECT_EQ(get("", &result, "A\\B"), text("d"));
    // A write keeps the other values.
    ASSERT_EQ(set("y", TES_REG_DWORD, {9, 0, 0, 0}, "A\\B"), TES_OK);
    EXPECT_EQ(get("x", &result, "A\\B"), (std::vector<uint8_t>{'a', 0, 'b', 0, 0}));

    // Text values an earlier version wrote as bytes are still read.
    std::ofstream(hive(), std::ios::binary | std::ios::trunc)
        << "REGEDIT4\n\n[A\\B]\n\"Author\"=hex(1):72,6f,6f,74\n\"RecentFolder2\"=hex(1):\n";
    EXPECT_EQ(get("Author", &result, "A\\B"), text("root", false));
    EXPECT_EQ(get("RecentFolder2", &result, "A\\B"), std::vector<uint8_t>{});
    EXPECT_EQ(result, TES_OK);
}

// Sixteen processes write their own values into one key at the same time;
// every value survives.
TEST_F(Registry, ConcurrentWritersLoseNothing)
{
    constexpr int kWriters = 16;
    constexpr int kValuesEach = 4;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool ok = true;
            for (int v = 0; v < kValuesEach; ++v) {
                const std::string name = writerValueName(w, v);
                const std::string value = "value of " + name;
                ok &= tesSetRegData(TES_HKEY_CURRENT_USER, kKey, name.c_str(), TES_REG_SZ,
                                    reinterpret_cast<const uint8_t*>(value.c_str()),
                                    static_cast<uint32_t>(value.size() + 1)) == TES_OK;
            }
            _exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int w = 0; w < kWriters; ++w)
        for (int v = 0; v < kValuesEach; ++v) {
            const std::string name = writerValueName(w, v);
            EXPECT_EQ(get(name.c_str()), text("value of " + name)) << name;
        }
    EXPECT_FALSE(std::filesystem::exists(hive() + ".lock"));
}

// A writer killed while its temporary file is being written leaves the hive
// as it was, and the next writer clears the abandoned temporary file.
TEST_F(Registry, WriterKilledMidWriteLeavesPreviousHiveWhole)
{
    ASSERT_EQ(set("Kept", TES_REG_SZ, text("before")), TES_OK);
    const std::string before = readWholeFile(hive());

    // Through this pipe the child tells the parent that it is about to write.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(ready[0]);
        // Large enough that writing its text takes many write calls.
        std::vector<uint8_t> big(16u << 20, 0xab);
        (void)!write(ready[1], "g", 1);
        tesSetRegData(TES_HKEY_CURRENT_USER, kKey, "Big", TES_REG_BINARY, big.data(),
                      static_cast<uint32_t>(big.size()));
        _exit(0);
    }
    // With the parent's copy closed, a child that dies early makes the read below return 0 instead
    // of blocking forever.
    close(ready[1]);
    char go = 0;
    ASSERT_EQ(read(ready[0], &go, 1), 1);
    close(ready[0]);
    // Kill it once its temporary file has started to grow.
    bool sawTemporary = false;
    // The limit ends the search if no temporary file ever shows up.
    for (int spins = 0; spins < 2000000 && !sawTemporary; ++spins) {
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
            const auto name = entry.path().filename().string();
            std::error_code ec;
            // A size above zero means that writing has begun, so the kill lands after the file was
            // merely created.
            if (name.rfind(".user.reg.", 0) == 0 && entry.file_size(ec) > 0) {
                sawTemporary = true;
                break;
            }
        }
    }
    // SIGKILL cannot be caught, so the child gets no chance to tidy up.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(sawTemporary);
    // A child that finished in time would have exited normally, and the test would then have
    // proved nothing about an interrupted write.
    ASSERT_TRUE(WIFSIGNALED(status));

    EXPECT_EQ(readWholeFile(hive()), before);
    EXPECT_EQ(get("Kept"), text("before"));
    ASSERT_EQ(set("After", TES_REG_SZ, text("after")), TES_OK);
    EXPECT_EQ(get("Kept"), text("before"));
    // The successful write of After has to remove what the killed process left behind.
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
        EXPECT_NE(entry.path().filename().string().rfind(".user.reg.", 0), 0u) << entry.path();
}

} // namespace

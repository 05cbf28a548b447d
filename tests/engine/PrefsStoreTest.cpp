/*
 * Checks that typed preferences kept in a SQLite file read back exactly, and that they survive a
 * restart, a damaged file, an unusable folder and a killed process. Every test gets its own
 * temporary folder and a listener that collects log lines. Tests open a store on that folder and
 * either install it behind the static PlayerPrefs functions or call it directly. A restart is
 * played by destroying the store and opening another on the same folder, so the first must be gone
 * before the second opens.
 */
#include <bit>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "backends/sqlite/SqlitePrefsStore.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace iw {
namespace {

namespace fs = std::filesystem;

class PrefsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test name keep parallel runs apart.
        std::string name = std::string("iw-prefs-") + std::to_string(getpid()) + "-" + info->name();
        for (char& c : name) {
            // Names of parameterised tests contain a slash, which would otherwise become a
            // subfolder.
            if (c == '/') c = '_';
        }
        _dir = fs::temp_directory_path() / name;
        // A run that crashed may have left a folder of the same name behind, and its values would
        // leak into this test.
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        // The listener holds a pointer to this fixture, so it has to be removed before the fixture
        // is destroyed.
        _listener = Debug::addListener([this](const std::string& line) { _log.push_back(line); });
    }

    void TearDown() override {
        Debug::removeListener(_listener);
        // install takes a plain pointer, and the store belongs to the test body, which has already
        // destroyed it by now. Resetting keeps PlayerPrefs from holding on to it.
        PrefsStore::install(nullptr);
        fs::remove_all(_dir);
    }

    // The caller owns the store. It is not installed, so PlayerPrefs doesn't see it until the test
    // says so.
    std::unique_ptr<PrefsStore> openStore() { return openPrefsStore(_dir.string()); }
    fs::path dbPath() const { return _dir / "prefs.db"; }

    bool logContains(const std::string& text) const {
        for (const std::string& line : _log) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }

    std::vector<fs::path> damagedFiles() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(_dir)) {
            const std::string file = entry.path().filename().string();
            // rfind with position 0 tests for a prefix. The "-wal" companion moved along with a
            // database is left out, so one damaged database counts once.
            if (file.rfind("prefs.db.damaged-", 0) == 0 && file.find("-wal") == std::string::npos)
                found.push_back(entry.path());
        }
        return found;
    }

    fs::path _dir;
    std::vector<std::string> _log;
    int _listener = 0;
};

TEST_F(PrefsStoreTest, WithoutStoreReadsGiveDefaultsAndWritesAreDropped) {
    PlayerPrefs::setInt("coins", 5);
    EXPECT_EQ(PlayerPrefs::getInt("coins", 7), 7);
    EXPECT_FLOAT_EQ(PlayerPrefs::getFloat("sensitivity", 0.7f), 0.7f);
    EXPECT_EQ(PlayerPrefs::getString("nick", "Captain"), "Captain");
    EXPECT_FALSE(PlayerPrefs::hasKey("coins"));
    EXPECT_EQ(PlayerPrefs::dumpJson(), "{}");
}

TEST_F(PrefsStoreTest, TypedValuesReadBackAndAbsentKeysGiveDefaults) {
    auto store = openStore();
    PrefsStore::install(store.get());

    EXPECT_EQ(PlayerPrefs::getInt("coins", 100), 100);
    EXPECT_FLOAT_EQ(PlayerPrefs::getFloat("sensitivity", 0.7f), 0.7f);
    EXPECT_EQ(PlayerPrefs::getString("nick", "Captain"), "Captain");
    EXPECT_EQ(PlayerPrefs::getInt("coins"), 0);

    PlayerPrefs::setInt("coins", 2500);
    PlayerPrefs::setFloat("sensitivity", 0.25f);
    PlayerPrefs::setString("nick", "Ada");
    PlayerPrefs::setInt("coins", -40); // the last write wins
    EXPECT_EQ(PlayerPrefs::getInt("coins", 100), -40);
    EXPECT_EQ(PlayerPrefs::getFloat("sensitivity", 0.7f), 0.25f);
    EXPECT_EQ(PlayerPrefs::getString("nick", "Captain"), "Ada");
}

TEST_F(PrefsStoreTest, ReadingAnotherTypeGivesTheDefault) {
    auto store = openStore();
    PrefsStore::install(store.get());
    PlayerPrefs::setInt("key", 3);
    // No conversion takes place: the stored 3 is not read as 3.0, and the caller's default comes
    // back.
    EXPECT_EQ(PlayerPrefs::getFloat("key", 1.5f), 1.5f);
    EXPECT_EQ(PlayerPrefs::getString("key", "d"), "d");

    PlayerPrefs::setString("key", "text"); // a key holds one type at a time
    EXPECT_EQ(PlayerPrefs::getInt("key", 9), 9);
    EXPECT_EQ(PlayerPrefs::getString("key"), "text");

    PlayerPrefs::setFloat("key", 2.0f);
    EXPECT_EQ(PlayerPrefs::getInt("key", 9), 9);
    EXPECT_EQ(PlayerPrefs::getFloat("key"), 2.0f);
}

TEST_F(PrefsStoreTest, HasKeyDeleteKeyAndDeleteAll) {
    auto store = openStore();
    PrefsStore::install(store.get());
    PlayerPrefs::setInt("a", 1);
    PlayerPrefs::setString("b", "");
    EXPECT_TRUE(PlayerPrefs::hasKey("a"));
    EXPECT_TRUE(PlayerPrefs::hasKey("b")); // an empty string is still a value
    EXPECT_FALSE(PlayerPrefs::hasKey("c"));

    PlayerPrefs::deleteKey("a");
    PlayerPrefs::deleteKey("c"); // absent: nothing happens
    EXPECT_FALSE(PlayerPrefs::hasKey("a"));
    EXPECT_EQ(PlayerPrefs::getInt("a", 5), 5);
    EXPECT_TRUE(PlayerPrefs::hasKey("b"));

    PlayerPrefs::setInt("a", 2);
    PlayerPrefs::deleteAll();
    EXPECT_FALSE(PlayerPrefs::hasKey("a"));
    EXPECT_FALSE(PlayerPrefs::hasKey("b"));
    EXPECT_EQ(PlayerPrefs::dumpJson(), "{}");
}

TEST_F(PrefsStoreTest, ValuesSurviveARestartExactly) {
    // These are values that a conversion through text or a comparison with == could lose
    // unnoticed: negative zero, the smallest denormal, infinity and NaN.
    const std::vector<float> floats = {0.1f,
                                       -0.0f,
                                       std::numeric_limits<float>::denorm_min(),
                                       std::numeric_limits<float>::max(),
                                       std::numeric_limits<float>::infinity(),
                                       std::numeric_limits<float>::quiet_NaN()};
    const std::vector<int> ints = {0, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    // The explicit length keeps the zero byte and the bytes after it; built from a plain C string,
    // the text would end there.
    const std::string text("Helicopter Carrier \xC3\xA9 \0 end", 25);
    {
        // The block closes the store without calling save(), so the writes and the deletion must
        // reach the file without it.
        auto store = openStore();
        for (size_t i = 0; i < floats.size(); ++i)
            store->setFloat("f" + std::to_string(i), floats[i]);
        for (size_t i = 0; i < ints.size(); ++i)
            store->setInt("i" + std::to_string(i), ints[i]);
        store->setString("Helicopter Carrier_isBought", text);
        store->setInt("deleted", 1);
        store->deleteKey("deleted");
    }
    auto store = openStore();
    for (size_t i = 0; i < floats.size(); ++i) {
        // The starting value is not among the stored ones, so a getter that returns true without
        // writing its output is caught.
        float value = 1.0f;
        ASSERT_TRUE(store->getFloat("f" + std::to_string(i), value));
        // Bit patterns are compared because NaN is not equal to itself and -0 equals 0.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(value), std::bit_cast<std::uint32_t>(floats[i])) << i;
    }
    for (size_t i = 0; i < ints.size(); ++i) {
        int value = 1;
        ASSERT_TRUE(store->getInt("i" + std::to_string(i), value));
        EXPECT_EQ(value, ints[i]);
    }
    std::string value;
    ASSERT_TRUE(store->getString("Helicopter Carrier_isBought", value));
    EXPECT_EQ(value, text);
    EXPECT_FALSE(store->hasKey("deleted"));
}

TEST_F(PrefsStoreTest, DumpJsonSortsKeysAndEscapesText) {
    auto store = openStore();
    EXPECT_EQ(store->dumpJson(), "{}");
    store->setInt("c", -3);
    store->setFloat("b", 0.1f);
    // Covers each kind of escaping: the quote in the key, the newline, the backslash and a control
    // character. The valid two-byte character passes through unchanged, while the lone byte FF is
    // not UTF-8 and becomes the replacement character. NaN has no JSON form and is written as
    // null.
    store->setString("a\"q", "line\nnext\\ \x01 \xC3\xA9 \xFF");
    store->setFloat("nan", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(store->dumpJson(),
              "{\"a\\\"q\":{\"type\":\"string\",\"value\":\"line\\nnext\\\\ \\u0001 \xC3\xA9 "
              "\\ufffd\"},"
              "\"b\":{\"type\":\"float\",\"value\":0.1},"
              "\"c\":{\"type\":\"int\",\"value\":-3},"
              "\"nan\":{\"type\":\"float\",\"value\":null}}");
}

// Ways a file goes bad: not a database at all, or a database whose pages were overwritten.
enum class Damage { GarbageBytes, OverwrittenPages };

class DamagedPrefsTest : public PrefsStoreTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedPrefsTest, DamagedFileIsMovedAsideAndTheStoreStartsWithDefaults) {
    // The first page holds the SQLite header. Leaving it intact makes the file still look like a
    // database, so the damage shows only in the pages behind it.
    constexpr std::streamoff kFirstPage = 4096;
    if (GetParam() == Damage::GarbageBytes) {
        // The temporary stream is closed at the end of the statement, so the bytes are in the file
        // before the store opens it.
        std::ofstream(dbPath(), std::ios::binary) << std::string(8192, '\x5A');
    } else {
        {
            auto store = openStore();
            // 400 values of 100 bytes make at least 40000 bytes, well over the four pages needed
            // below.
            for (int i = 0; i < 400; ++i)
                store->setString("key" + std::to_string(i), std::string(100, 'v'));
            store->save();
        }
        // Pages two to four are overwritten, so the file must be longer than four pages for the
        // damage to hit existing data.
        ASSERT_GT(fs::file_size(dbPath()), 4 * kFirstPage);
        // Opening for both input and output keeps the contents; output alone would truncate the
        // file.
        std::fstream file(dbPath(), std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(kFirstPage);
        file << std::string(3 * kFirstPage, '\x5A');
    }

    auto store = openStore();
    EXPECT_EQ(damagedFiles().size(), 1u);
    EXPECT_TRUE(logContains("damaged"));
    // The store must have started a new file and not fallen back to memory, or the value written
    // below would be lost on reopening.
    EXPECT_FALSE(dynamic_cast<SqlitePrefsStore&>(*store).inMemory());
    int value = 0;
    EXPECT_FALSE(store->getInt("key1", value));
    EXPECT_EQ(store->dumpJson(), "{}");

    store->setInt("coins", 12);
    // Closed first on purpose: assigning directly would open the second store while the first
    // still had the file.
    store.reset();
    store = openStore(); // the fresh file is a working store
    ASSERT_TRUE(store->getInt("coins", value));
    EXPECT_EQ(value, 12);
    EXPECT_EQ(damagedFiles().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedPrefsTest,
                         ::testing::Values(Damage::GarbageBytes, Damage::OverwrittenPages));

TEST_F(PrefsStoreTest, UnusableFolderKeepsValuesInMemory) {
    // A folder below a plain file can never be created, whoever runs the test.
    std::ofstream(_dir / "plain") << "x";
    auto store = openPrefsStore((_dir / "plain" / "data").string());
    EXPECT_TRUE(dynamic_cast<SqlitePrefsStore&>(*store).inMemory());
    EXPECT_TRUE(logContains("in memory"));

    store->setInt("coins", 3);
    // Saving without a file behind the store must neither fail nor lose the value.
    store->save();
    int value = 0;
    ASSERT_TRUE(store->getInt("coins", value));
    EXPECT_EQ(value, 3);
}

// Reads exactly one int from the pipe; false at its end.
bool readIndex(int fd, int& index) {
    char* target = reinterpret_cast<char*>(&index);
    size_t got = 0;
    // A read on a pipe may return fewer bytes than asked for, so the loop continues at the offset
    // reached. End of pipe and errors both end it with false.
    while (got < sizeof index) {
        const ssize_t n = read(fd, target + got, sizeof index - got);
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

TEST_F(PrefsStoreTest, AKilledProcessLosesNoWriteThatReturned) {
    constexpr int kReportedWrites = 300;
    // Each value depends on its index, so a value stored under the wrong key is noticed: k0 holds
    // 1, k1 holds 4.
    const auto valueOf = [](int i) { return i * 3 + 1; };
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFds[0]);
        auto store = openStore();
        // The child never leaves this loop by itself while the pipe works; the parent ends it.
        for (int i = 0;; ++i) {
            store->setInt("k" + std::to_string(i), valueOf(i));
            // The index is sent only after setInt has returned, so the parent hears of finished
            // writes alone. _exit leaves without running the test framework's code in the child.
            if (write(pipeFds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(1);
        }
    }
    // As long as the parent held its own write end open, a child that died early would never show
    // as the end of the pipe, and the read would block forever.
    close(pipeFds[1]);
    int last = -1;
    // The count is tested before reading, so the loop doesn't wait for a report it no longer
    // needs.
    for (int index = 0; last + 1 < kReportedWrites && readIndex(pipeFds[0], index);)
        last = index;
    // SIGKILL can't be caught, so no destructor or final flush runs in the child.
    kill(child, SIGKILL);
    int status = 0;
    // Waiting makes sure the child is gone, along with its hold on the database, before the file
    // is opened again.
    waitpid(child, &status, 0);
    close(pipeFds[0]);
    // Ending by a signal shows that the child was still writing and had not left through its error
    // exit.
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(last + 1, kReportedWrites);

    auto store = openStore();
    // Only reported writes are checked. The child may have stored more before it was killed, and
    // those may or may not be there.
    for (int i = 0; i <= last; ++i) {
        int value = 0;
        ASSERT_TRUE(store->getInt("k" + std::to_string(i), value)) << "lost k" << i;
        EXPECT_EQ(value, valueOf(i));
    }
}

} // namespace
} // namespace iw

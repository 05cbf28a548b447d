// The preference store on a read-only data folder and on a full disk: the saved profile is read,
// changes wait in memory and reach the file once it takes them; one log line per failure streak
// and one message for the player.
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include "backends/sqlite/SqlitePrefsStore.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "support/TestWorld.h"

namespace iw {
namespace {

namespace fs = std::filesystem;

/// The system's file layer, but as a folder that cannot be written: nothing is created, files open
/// read-only, nothing is deleted. Installed as SQLite's default while it lives.
class ReadOnlyFolder {
public:
    ReadOnlyFolder() {
        _base = sqlite3_vfs_find(nullptr);
        _vfs = *_base;
        _vfs.zName = "ironwake-read-only";
        _vfs.pAppData = this;
        _vfs.xOpen = &open;
        _vfs.xDelete = &remove;
        _vfs.xAccess = &access;
        sqlite3_vfs_register(&_vfs, 1);
    }
    ~ReadOnlyFolder() { end(); }
    /// The folder is writable again.
    void end() {
        if (!_active) return;
        _active = false;
        sqlite3_vfs_unregister(&_vfs);
        sqlite3_vfs_register(_base, 1);
    }

private:
    static sqlite3_vfs* base(sqlite3_vfs* vfs) { return static_cast<ReadOnlyFolder*>(vfs->pAppData)->_base; }
    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        std::error_code error;
        if (!name || !fs::exists(name, error)) return SQLITE_CANTOPEN;
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_DELETEONCLOSE)) |
                SQLITE_OPEN_READONLY;
        return base(vfs)->xOpen(base(vfs), name, file, flags, outFlags);
    }
    static int remove(sqlite3_vfs*, const char*, int) { return SQLITE_IOERR_DELETE; }
    static int access(sqlite3_vfs* vfs, const char* name, int what, int* result) {
        if (what == SQLITE_ACCESS_READWRITE) {
            *result = 0;
            return SQLITE_OK;
        }
        return base(vfs)->xAccess(base(vfs), name, what, result);
    }
    sqlite3_vfs* _base = nullptr;
    sqlite3_vfs _vfs{};
    bool _active = true;
};

/// Files of this process cannot grow beyond a few kilobytes while it lives, as on a full disk.
class FullDisk {
public:
    FullDisk() {
        getrlimit(RLIMIT_FSIZE, &_saved);
        _previousHandler = signal(SIGXFSZ, SIG_IGN); // a failed write, not a killed process
        rlimit tight = _saved;
        tight.rlim_cur = kBytes;
        setrlimit(RLIMIT_FSIZE, &tight);
    }
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &_saved);
        signal(SIGXFSZ, _previousHandler);
    }

private:
    static constexpr rlim_t kBytes = 24 * 1024;
    rlimit _saved{};
    void (*_previousHandler)(int) = nullptr;
};

class StoreFailuresTest : public ::testing::Test {
protected:
    int linesWith(const std::string& part) const {
        int n = 0;
        for (const std::string& l : log.lines()) n += l.find(part) != std::string::npos;
        return n;
    }
    int noticesWith(const std::string& part) const {
        int n = 0;
        for (const Debug::Notice& notice : Debug::playerNotices())
            n += notice.postedAt >= startedAt && notice.text.find(part) != std::string::npos;
        // The frame loop draws notices only once this says there are some.
        if (n > 0) EXPECT_TRUE(Debug::hasPlayerNotices());
        return n;
    }
    int readInt(PrefsStore& store, const std::string& key) {
        int v = -1;
        store.getInt(key, v);
        return v;
    }

    test::TempDir dir;
    test::LogCapture log;
    const double startedAt = Time::realtimeSinceStartup();
};

constexpr int kWrites = 300;

TEST_F(StoreFailuresTest, AReadOnlyFolderStillGivesTheSavedProfileAndKeepsChangesUntilItCanStoreThem) {
    {
        auto saved = openPrefsStore(dir.str());
        saved->setInt("own_coins", 1234);
        saved->setString("Player_Nickname", "Ahab");
    }
    {
        ReadOnlyFolder readOnly;
        auto store = SqlitePrefsStore::open(dir.str());
        EXPECT_TRUE(store->inMemory());
        EXPECT_EQ(readInt(*store, "own_coins"), 1234) << "the saved coins, not a new profile's";
        std::string nick;
        EXPECT_TRUE(store->getString("Player_Nickname", nick));
        EXPECT_EQ(nick, "Ahab");
        for (int i = 0; i < kWrites; ++i) store->setInt("own_coins", 1234 + i);
        store->deleteKey("Player_Nickname");
        EXPECT_EQ(readInt(*store, "own_coins"), 1234 + kWrites - 1);
        EXPECT_FALSE(store->hasKey("Player_Nickname"));
        store->save(); // still read-only: the retry fails quietly
        EXPECT_TRUE(store->inMemory());
        EXPECT_EQ(linesWith("kept in memory"), 1) << "one line for the whole streak";
        EXPECT_EQ(noticesWith("cannot be saved"), 1);
        EXPECT_EQ(store->unstoredCount(), 2u);

        // The folder becomes writable: the next retry stores what waited.
        readOnly.end();
        store->save();
        EXPECT_FALSE(store->inMemory());
        EXPECT_EQ(store->unstoredCount(), 0u);
    }
    auto reopened = openPrefsStore(dir.str());
    EXPECT_EQ(readInt(*reopened, "own_coins"), 1234 + kWrites - 1);
    EXPECT_FALSE(reopened->hasKey("Player_Nickname"));
}

TEST_F(StoreFailuresTest, AFullDiskKeepsChangesInMemoryWithOneLogLineAndStoresThemWhenThereIsRoom) {
    auto store = SqlitePrefsStore::open(dir.str());
    store->setInt("own_coins", 50);
    store->save();
    {
        FullDisk full;
        for (int i = 0; i < kWrites; ++i) store->setString("note" + std::to_string(i), std::string(200, 'n'));
        store->setInt("own_coins", 77);
        EXPECT_TRUE(store->inMemory());
        EXPECT_EQ(readInt(*store, "own_coins"), 77);
        EXPECT_EQ(linesWith("kept in memory"), 1) << "one line for the whole streak, not one per write";
        EXPECT_EQ(noticesWith("cannot be saved"), 1);
    }
    store->save();
    EXPECT_FALSE(store->inMemory());
    store.reset();
    auto reopened = openPrefsStore(dir.str());
    EXPECT_EQ(readInt(*reopened, "own_coins"), 77);
    std::string note;
    EXPECT_TRUE(reopened->getString("note" + std::to_string(kWrites - 1), note));
    EXPECT_EQ(note.size(), 200u);
}

TEST(PlayerNotices, TheFrameLoopShowsAMessageForThePlayerDuringTheGuiPass) {
    test::TestWorld w;
    Debug::notifyPlayer("Storage trouble");
    w.frame();
    bool shown = false;
    for (const GUI::Command& c : GUI::frameCommands()) shown |= c.text == "Storage trouble";
    EXPECT_TRUE(shown);
}

} // namespace
} // namespace iw

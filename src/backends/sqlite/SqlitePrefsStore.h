#pragma once
// The preference store kept in one SQLite file ("prefs.db") in write-ahead-log mode. Each setter is
// one committed transaction (a batch is one for all its writes), so a killed process loses nothing
// a setter has returned from. When the file cannot take a change (a read-only folder, a full disk)
// the saved values are still read, changes are kept in memory and stored by a later retry.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/prefs.h"

struct sqlite3;
struct sqlite3_stmt;

namespace iw {

class SqlitePrefsStore : public PrefsStore {
public:
    /// Opens or creates dataDir/prefs.db (creating dataDir). A damaged file is moved aside with a log
    /// line and replaced by a fresh one. When the file cannot be written, what it holds is read
    /// into memory and changes wait there for a retry (one log line, one message on screen).
    /// Never null and never throws.
    static std::unique_ptr<SqlitePrefsStore> open(const std::string& dataDir);
    /// Makes a last attempt to store changes still waiting in memory.
    ~SqlitePrefsStore() override;

    /// True while the values live in memory only: changes wait for a retry.
    bool inMemory() const;
    /// How many keys have changes that are not in the file yet.
    std::size_t unstoredCount() const;
    /// While changes wait in memory, a write retries storing them at most this often; save() retries
    /// at once.
    static constexpr double retrySeconds = 2.0;
    /// The message the player sees (once) when progress cannot be saved.
    static constexpr const char* cannotSaveNotice = "Progress cannot be saved: the storage is full or read-only";

    /// All operations are safe from any thread; every SQLite failure is logged and reads as absent.
    bool getInt(const std::string& key, int& out) override;
    bool getFloat(const std::string& key, float& out) override;
    bool getString(const std::string& key, std::string& out) override;
    void setInt(const std::string& key, int value) override;
    void setFloat(const std::string& key, float value) override;
    void setString(const std::string& key, const std::string& value) override;
    bool hasKey(const std::string& key) override;
    void deleteKey(const std::string& key) override;
    void deleteAll() override;
    /// Writes until the matching endBatch() are committed together (nested batches join the
    /// outermost): a kill in between loses all of them, never part.
    void beginBatch() override;
    void endBatch() override;
    /// Checkpoints the write-ahead log into the main file and truncates the log; while changes wait
    /// in memory, retries storing them.
    void save() override;
    /// One JSON object, keys sorted: {"key":{"type":"int","value":3}}; empty store: {}.
    std::string dumpJson() override;

private:
    struct DbCloser {
        void operator()(sqlite3* db) const;
    };
    struct StatementFinalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Db = std::unique_ptr<sqlite3, DbCloser>;
    using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

    // Why a file could not be used: damaged files are moved aside, anything else is left alone.
    struct Failure {
        bool damaged = false;
        std::string message;
    };

    // One open database with its prepared statements.
    struct Connection {
        Db db; // declared first: closed after the statements are finalized
        Statement select;
        Statement upsert;
        Statement exists;
        Statement remove;
        Statement removeAll;
        Statement all;
        /// The file in WAL mode, checked and with the table; or ":memory:".
        std::optional<Failure> connect(const std::string& path);
        std::optional<Failure> prepareAll();
        void close();
    };

    // One change as the setters make it, kept while a batch is open.
    struct Change {
        enum class Kind { Set, Delete, DeleteAll };
        Kind kind = Kind::Set;
        std::string key;
        int type = 0;
        std::int64_t number = 0;
        std::string text;
    };

    SqlitePrefsStore() = default;
    // Reads the row of key when it holds the wanted type; the select statement stays positioned on
    // it until the caller's guard resets it.
    bool findTyped(const std::string& key, int type);
    void change(Change c);
    /// Runs one change on the current connection; false when the database refused it.
    bool run(const Change& c);
    /// The file refused a change: read its committed values into memory and keep changes there.
    void keepInMemory(const std::string& reason);
    /// Runs a change in memory and remembers its key for the retry.
    void runInMemory(const Change& c);
    /// Tries to store what waits in memory; true when the file has it all and is in use again.
    bool retryStoring();
    void startStreak(const std::string& reason);
    void logFailure(const std::string& what);

    mutable std::mutex _mutex;
    std::string _path; // empty: no file can ever be used
    Connection _connection;
    bool _inMemory = false;
    std::set<std::string> _unstored; // keys changed in memory only
    bool _unstoredDeleteAll = false;
    std::chrono::steady_clock::time_point _lastRetry;
    bool _playerTold = false;
    int _batchDepth = 0;
    std::vector<Change> _batch;
};

} // namespace iw

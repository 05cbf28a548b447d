#pragma once
// The preference store kept in one SQLite file ("prefs.db") in write-ahead-log mode. Each setter is
// one committed transaction, so a killed process loses nothing a setter has returned from.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/prefs.h"

struct sqlite3;
struct sqlite3_stmt;

namespace iw {

class SqlitePrefsStore : public PrefsStore {
public:
    /// Opens or creates dataDir/prefs.db (creating dataDir). A damaged file is moved aside with a log
    /// line and replaced by a fresh one; when no file can be used the store keeps its values in
    /// memory (also logged). Never null and never throws.
    static std::unique_ptr<SqlitePrefsStore> open(const std::string& dataDir);
    ~SqlitePrefsStore() override;

    /// True when the values live only in memory and end with the process.
    bool inMemory() const { return _inMemory; }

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
    /// Checkpoints the write-ahead log into the main file and truncates the log.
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

    SqlitePrefsStore() = default;
    std::optional<Failure> connect(const std::string& path);
    std::optional<Failure> prepareAll();
    void close();

    // Reads the row of key when it holds the wanted type; the select statement stays positioned on
    // it until the caller's guard resets it.
    bool findTyped(const std::string& key, int type);
    void write(const char* what, const std::string& key, int type, std::int64_t number,
               const std::string* text);
    void logFailure(const std::string& what);

    std::mutex _mutex;
    bool _inMemory = false;
    Db _db; // declared first: closed after the statements are finalized
    Statement _select;
    Statement _upsert;
    Statement _exists;
    Statement _delete;
    Statement _deleteAll;
    Statement _all;
};

} // namespace iw

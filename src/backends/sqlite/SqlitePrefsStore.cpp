/*
 * Stores typed preferences as rows of one SQLite table, or of an in-memory copy of that table
 * while the file refuses writes. Setters build a Change that goes through change() to run(); when
 * the file refuses it, keepInMemory() swaps the connection for a memory one and runInMemory()
 * records which keys are owed to the file. retryStoring() later writes those keys back in one
 * transaction and swaps the file connection in again. Public methods take the non-recursive mutex
 * and the private helpers rely on it being held, so a helper must not call a public method.
 */
#include "backends/sqlite/SqlitePrefsStore.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

#include <sqlite3.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/FloatChars.h"
#include "platform/log.h"
#include "platform/text.h"

namespace iw {

namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "prefs.db";
constexpr const char* kInMemory = ":memory:";
constexpr const char* kDamagedSuffix = ".damaged-";
// Another process of the game may hold the file for a moment; wait rather than fail.
constexpr int kBusyTimeoutMs = 2000;

// The type column; floats keep their 32-bit pattern in the value column so they read back bit-exactly
// (SQLite would turn a NaN into NULL and may store -0.0 as the integer 0).
constexpr int kTypeInt = static_cast<int>(PlayerPrefs::Type::Int);
constexpr int kTypeFloat = static_cast<int>(PlayerPrefs::Type::Float);
constexpr int kTypeString = static_cast<int>(PlayerPrefs::Type::String);

// The value column has no declared type, so SQLite stores each value exactly as it was bound.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) "
    "WITHOUT ROWID";
constexpr const char* kExpectedColumns[] = {"key", "type", "value"};

// Result columns count from 0 and parameters from 1: here type is column 0 and value column 1,
// while kUpsertSql binds key, type and value as 1, 2 and 3. In kAllSql the key comes first, so
// type and value shift to columns 1 and 2.
constexpr const char* kSelectSql = "SELECT type, value FROM prefs WHERE key = ?1";
constexpr const char* kUpsertSql = "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)";
constexpr const char* kExistsSql = "SELECT 1 FROM prefs WHERE key = ?1";
constexpr const char* kDeleteSql = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAllSql = "DELETE FROM prefs";
constexpr const char* kAllSql = "SELECT key, type, value FROM prefs ORDER BY key";

bool isDamageCode(int code) {
    // Extended result codes keep the primary code in their low byte, so the mask makes each
    // variant count. For example 779 (SQLITE_CORRUPT_INDEX) & 0xff is 11, which is SQLITE_CORRUPT.
    // Codes such as busy, full or read-only are not damage and leave the file where it is.
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Resets a cached statement when the operation using it ends, however it ends.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* statement) : _statement(statement) {}
    // The reset also ends the read or write the statement had open; a SELECT left on its row would
    // hold its snapshot of the file. Clearing the bindings drops pointers to caller strings that
    // were bound without a copy.
    ~StatementUse() {
        if (!_statement) return;
        sqlite3_reset(_statement);
        sqlite3_clear_bindings(_statement);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* _statement;
};

// The view points into SQLite's own memory and lasts only until the statement is stepped or reset,
// so callers copy it while their guard is alive. The text is fetched before its byte count,
// because fetching may convert the value. Using the count keeps embedded zero bytes; a NULL column
// gives an empty view.
std::string_view columnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(statement, column)))
                : std::string_view();
}

// SQLITE_STATIC means SQLite keeps the pointer and makes no copy: the key must stay alive and
// unchanged until the caller's StatementUse clears the bindings. The statement must be freshly
// reset, or the bind is refused.
int bindKey(sqlite3_stmt* statement, const std::string& key) {
    return sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
}

float floatFromBits(std::int64_t bits) {
    const auto word = static_cast<std::uint32_t>(bits);
    float value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}
// Goes through an unsigned word so the widened number is never negative: 1.0f becomes 1065353216
// (0x3F800000) and -0.0f becomes 2147483648 (0x80000000). floatFromBits() takes the low 32 bits
// back.
std::int64_t bitsFromFloat(float value) {
    std::uint32_t word;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// --- JSON, written by hand: the backend stays free of the content loader's library. ---

template <typename Number> void appendNumber(std::string& out, Number value) {
    char buffer[64];
    if constexpr (std::is_floating_point_v<Number>) {
        out.append(buffer, floatchars::toChars(buffer, buffer + sizeof buffer, value)); // shortest round trip
    } else {
        out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
    }
}

// JSON has no NaN or infinity; they are written as null.
void appendJsonFloat(std::string& out, float value) {
    if (std::isfinite(value))
        appendNumber(out, value);
    else
        out += "null";
}

// Expects a row of kAllSql. The stored type picks the JSON form, and a type that is neither int
// nor float is written as a string.
void appendJsonEntry(std::string& out, sqlite3_stmt* row) {
    out += TextFormat::jsonQuote(std::string(columnText(row, 0)));
    const int type = sqlite3_column_int(row, 1);
    out += ":{\"type\":";
    if (type == kTypeInt) {
        out += "\"int\",\"value\":";
        appendNumber(out, static_cast<int>(sqlite3_column_int64(row, 2)));
    } else if (type == kTypeFloat) {
        out += "\"float\",\"value\":";
        appendJsonFloat(out, floatFromBits(sqlite3_column_int64(row, 2)));
    } else {
        out += "\"string\",\"value\":";
        out += TextFormat::jsonQuote(std::string(columnText(row, 2)));
    }
    out += '}';
}

// The integrity report spans lines; the log takes one line per event.
std::string oneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

std::string onKey(const char* what, const std::string& key) {
    return std::string(what) + " of \"" + key + "\"";
}

// --- Opening ---

std::string dataPath(const std::string& dataDir) {
    return (fs::path(dataDir.empty() ? "." : dataDir) / kFileName).string();
}

// The name carries the time in seconds, and a counter from 2 separates files moved within the same
// second: "prefs.db.damaged-1000", then "prefs.db.damaged-1000-2". An error from exists() reads as
// "not there" and ends the loop.
std::string damagedPath(const std::string& path) {
    const std::string base = path + kDamagedSuffix + std::to_string(std::time(nullptr));
    std::string candidate = base;
    std::error_code error;
    for (int n = 2; fs::exists(candidate, error); ++n)
        candidate = base + "-" + std::to_string(n);
    return candidate;
}

// Moves the file and its write-ahead log aside (a stale log must never meet a fresh file); the
// shared-memory index is rebuilt by SQLite, so it is just removed. Returns the new name, or empty.
std::string moveAside(const std::string& path) {
    const std::string aside = damagedPath(path);
    std::error_code error;
    fs::rename(path, aside, error);
    if (error) return {};
    const std::string wal = path + "-wal";
    if (fs::exists(wal, error)) {
        fs::rename(wal, aside + "-wal", error);
        // If the log cannot be renamed it is deleted. If it is still there after that, the empty
        // result keeps open() from creating a fresh database beside it, even though the main file
        // has already moved.
        if (error) fs::remove(wal, error);
        if (fs::exists(wal, error)) return {};
    }
    fs::remove(path + "-shm", error);
    return aside;
}

// A file name as an SQLite URI path: the characters that end or escape a path are escaped.
std::string uriPath(const std::string& path) {
    std::string out = "file:";
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            constexpr const char* kHex = "0123456789ABCDEF";
            out += '%';
            // The two hex digits are the high and low half of the byte: '?' is 0x3F, so "a?b"
            // becomes "file:a%3Fb". Without this, the rest of the name would be taken for URI
            // parameters. The unsigned cast keeps the shift right for bytes above 127.
            out += kHex[(static_cast<unsigned char>(c) >> 4) & 0xF];
            out += kHex[static_cast<unsigned char>(c) & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

// Copies every table of `from` into `to`; false when `from` cannot be read.
bool copyDatabase(sqlite3* from, sqlite3* to) {
    // The destination comes first in SQLite's call. A step of -1 copies all pages in one go, and
    // finish must run whatever the step returned, because it releases the backup object; hence
    // both results are judged after it.
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup) return false;
    const int stepped = sqlite3_backup_step(backup, -1);
    return sqlite3_backup_finish(backup) == SQLITE_OK && stepped == SQLITE_DONE;
}

// Reads the saved file into `to` without writing anything next to it: read-only first, then as
// an unchangeable file (a read-only folder cannot hold the write-ahead log's index). False when
// there is no saved file or it cannot be read at all.
bool readSavedFile(const std::string& path, sqlite3* to) {
    std::error_code error;
    if (path.empty() || !fs::is_regular_file(path, error)) return false;
    const std::string attempts[] = {uriPath(path) + "?mode=ro", uriPath(path) + "?immutable=1"};
    for (const std::string& uri : attempts) {
        sqlite3* raw = nullptr;
        const int code = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        const bool copied = code == SQLITE_OK && copyDatabase(raw, to);
        // Closed on each attempt, since a failed open can also return a handle; closing null does
        // nothing.
        sqlite3_close_v2(raw);
        if (copied) return true;
    }
    return false;
}

} // namespace

void SqlitePrefsStore::DbCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

void SqlitePrefsStore::StatementFinalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

std::unique_ptr<PrefsStore> openPrefsStore(const std::string& dataDir) {
    return SqlitePrefsStore::open(dataDir);
}

std::unique_ptr<SqlitePrefsStore> SqlitePrefsStore::open(const std::string& dataDir) {
    // The constructor is private, so make_unique cannot reach it. No lock is taken in here because
    // no other thread can have the store yet.
    std::unique_ptr<SqlitePrefsStore> store(new SqlitePrefsStore);
    const std::string path = dataPath(dataDir);
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
    std::optional<Failure> failure;
    if (error) {
        failure = Failure{false, "cannot create the folder: " + error.message()};
    } else {
        // Set only once the folder exists. When creating the folder fails, _path stays empty,
        // which later tells change() and retryStoring() that there is no file to go back to; the
        // local path is still used below to try reading a saved file.
        store->_path = path;
        failure = store->_connection.connect(path);
    }
    // Only damage leads to a move, and the handle is closed first so the file is not renamed under
    // an open connection. A successful second connect clears the failure; if the move fails, the
    // first failure stands and the store continues in memory.
    if (failure && failure->damaged) {
        store->_connection.close();
        const std::string aside = moveAside(path);
        if (!aside.empty()) {
            Debug::log("Preferences file " + path + " is damaged (" + failure->message + "); moved to " +
                       aside + ", starting with defaults");
            failure = store->_connection.connect(path);
        }
    }
    if (!failure) return store;

    // The file cannot take changes, but what it holds is the player's: read it whatever happens.
    store->_connection.close();
    store->_inMemory = true;
    store->_lastRetry = std::chrono::steady_clock::now();
    if (auto memoryFailure = store->_connection.connect(kInMemory)) {
        Debug::log("Cannot open an in-memory preference store (" + memoryFailure->message +
                   "); preferences are not kept");
        // With nothing open, the handles are null: getters report the key as absent, setters
        // return without effect and dumpJson() gives {}. Callers still get a usable object.
        store->_connection.close();
        return store;
    }
    // A damaged file is not read here, so in that case the memory store starts empty.
    const bool read = !failure->damaged && readSavedFile(path, store->_connection.db.get());
    // The copy replaced the schema the statements were prepared for.
    if (read && (!exec(store->_connection.db.get(), kCreateTable) || store->_connection.prepareAll()))
        Debug::log("Preferences: the saved values of " + path + " could not be taken over");
    store->startStreak("cannot use preferences file " + path + " (" + failure->message + ")" +
                       (read ? "; the saved values are read" : ""));
    return store;
}

SqlitePrefsStore::~SqlitePrefsStore() {
    std::lock_guard lock(_mutex);
    // The flag needs its own test because a deleteAll() on its own leaves _unstored empty while
    // the file still holds its rows. If a batch is still open, retryStoring() refuses and stores
    // nothing.
    if (_inMemory && (!_unstored.empty() || _unstoredDeleteAll)) retryStoring();
}

bool SqlitePrefsStore::inMemory() const {
    std::lock_guard lock(_mutex);
    return _inMemory;
}

std::size_t SqlitePrefsStore::unstoredCount() const {
    std::lock_guard lock(_mutex);
    return _unstored.size();
}

// Statements are finalized before their database is closed; sqlite3_close_v2 would otherwise put
// the real close off until the last one is gone. Calling this on a closed connection does nothing.
void SqlitePrefsStore::Connection::close() {
    select.reset();
    upsert.reset();
    exists.reset();
    remove.reset();
    removeAll.reset();
    all.reset();
    db.reset();
}

std::optional<SqlitePrefsStore::Failure> SqlitePrefsStore::Connection::connect(const std::string& path) {
    sqlite3* raw = nullptr;
    const int openCode =
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    db.reset(raw); // a handle comes back even when opening fails, and must be closed
    if (openCode != SQLITE_OK) {
        // The handle is null only when SQLite could not allocate it, and then there is no
        // connection to ask for a message.
        return Failure{isDamageCode(openCode), raw ? sqlite3_errmsg(raw) : sqlite3_errstr(openCode)};
    }
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);

    // Reads the connection's latest error, so it must be called before any other SQLite call on
    // this handle.
    const auto failed = [&] { return Failure{isDamageCode(sqlite3_errcode(raw)), sqlite3_errmsg(raw)}; };
    // WAL with synchronous=NORMAL: a commit is in the log (and so in the OS) when the setter returns,
    // which survives a killed process; only a power cut may lose the last commits.
    if (!exec(raw, "PRAGMA journal_mode=WAL") || !exec(raw, "PRAGMA synchronous=NORMAL")) return failed();
#ifdef __EMSCRIPTEN__
    // In a page the folder lives in memory until the page copies it to the browser's storage: every
    // commit asks for that copy (the page makes one per batch of commits).
    sqlite3_commit_hook(
        raw,
        [](void*) {
            EM_ASM(if (Module.iwProfileChanged) Module.iwProfileChanged(););
            // Zero lets the commit go ahead; any other value would make SQLite turn it into a
            // rollback.
            return 0;
        },
        nullptr);
#endif

    // quick_check reports its findings as rows, not as an error code, so the text has to be
    // captured. A sound file gives the single row "ok", and the argument 1 stops the check at the
    // first problem.
    std::string check;
    const auto keepFirstColumn = [](void* target, int, char** values, char**) {
        if (values[0]) *static_cast<std::string*>(target) = values[0];
        return 0;
    };
    if (sqlite3_exec(raw, "PRAGMA quick_check(1)", keepFirstColumn, &check, nullptr) != SQLITE_OK) {
        return failed();
    }
    if (check != "ok") return Failure{true, "integrity check: " + oneLine(check)};

    if (!exec(raw, kCreateTable)) return failed();
    // CREATE TABLE IF NOT EXISTS leaves an existing prefs table alone, whatever its columns, so
    // the names are read back and compared. The comparison covers order and count: (key, value)
    // fails just as (key, value, type) does, and the file is then handled as damaged.
    std::vector<std::string> columns;
    const auto collectNames = [](void* target, int count, char** values, char** names) {
        for (int i = 0; i < count; ++i) {
            if (std::string_view(names[i]) == "name" && values[i])
                static_cast<std::vector<std::string>*>(target)->push_back(values[i]);
        }
        return 0;
    };
    if (sqlite3_exec(raw, "PRAGMA table_info(prefs)", collectNames, &columns, nullptr) != SQLITE_OK) {
        return failed();
    }
    if (!std::equal(columns.begin(), columns.end(), std::begin(kExpectedColumns),
                    std::end(kExpectedColumns))) {
        return Failure{true, "unexpected table layout"};
    }
    return prepareAll();
}

// Needs the prefs table to exist, since SQLite resolves names while preparing. It may run again on
// the same connection, as after a copy replaced the schema: each reset() finalizes the earlier
// statement.
std::optional<SqlitePrefsStore::Failure> SqlitePrefsStore::Connection::prepareAll() {
    const std::pair<Statement*, const char*> statements[] = {
        {&select, kSelectSql}, {&upsert, kUpsertSql},       {&exists, kExistsSql},
        {&remove, kDeleteSql}, {&removeAll, kDeleteAllSql}, {&all, kAllSql},
    };
    for (const auto& [statement, sql] : statements) {
        sqlite3_stmt* raw = nullptr;
        const int code = sqlite3_prepare_v3(db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
        statement->reset(raw);
        if (code != SQLITE_OK) return Failure{isDamageCode(code), sqlite3_errmsg(db.get())};
    }
    return std::nullopt;
}

void SqlitePrefsStore::logFailure(const std::string& what) {
    Debug::log("Preferences: " + what + " failed: " + sqlite3_errmsg(_connection.db.get()));
}

void SqlitePrefsStore::startStreak(const std::string& reason) {
    // One line per streak of failures, however many writes it refuses.
    Debug::log("Preferences: " + reason + "; changes are kept in memory and stored when the file takes them");
    // The log gets a line for each streak, but the player is told once in the life of the store,
    // because nothing sets this flag back.
    if (!_playerTold) {
        _playerTold = true;
        Debug::notifyPlayer(cannotSaveNotice);
    }
}

// --- Reading ---

bool SqlitePrefsStore::findTyped(const std::string& key, int type) {
    if (bindKey(_connection.select.get(), key) != SQLITE_OK) return false;
    const int code = sqlite3_step(_connection.select.get());
    if (code == SQLITE_ROW) {
        const int wantedStorage = type == kTypeString ? SQLITE_TEXT : SQLITE_INTEGER;
        return sqlite3_column_int(_connection.select.get(), 0) == type &&
               sqlite3_column_type(_connection.select.get(), 1) == wantedStorage;
    }
    if (code != SQLITE_DONE) logFailure(onKey("read", key));
    return false;
}

bool SqlitePrefsStore::getInt(const std::string& key, int& out) {
    std::lock_guard lock(_mutex);
    // Null when not even the in-memory database could be opened. On each false return `out` keeps
    // the caller's value.
    if (!_connection.select) return false;
    StatementUse use(_connection.select.get());
    if (!findTyped(key, kTypeInt)) return false;
    out = static_cast<int>(sqlite3_column_int64(_connection.select.get(), 1));
    return true;
}

bool SqlitePrefsStore::getFloat(const std::string& key, float& out) {
    std::lock_guard lock(_mutex);
    if (!_connection.select) return false;
    StatementUse use(_connection.select.get());
    if (!findTyped(key, kTypeFloat)) return false;
    out = floatFromBits(sqlite3_column_int64(_connection.select.get(), 1));
    return true;
}

bool SqlitePrefsStore::getString(const std::string& key, std::string& out) {
    std::lock_guard lock(_mutex);
    if (!_connection.select) return false;
    StatementUse use(_connection.select.get());
    if (!findTyped(key, kTypeString)) return false;
    // The assignment copies the text while the row is still current; the guard's reset then
    // invalidates the view.
    out = columnText(_connection.select.get(), 1);
    return true;
}

bool SqlitePrefsStore::hasKey(const std::string& key) {
    std::lock_guard lock(_mutex);
    if (!_connection.exists) return false;
    StatementUse use(_connection.exists.get());
    if (bindKey(_connection.exists.get(), key) != SQLITE_OK) return false;
    const int code = sqlite3_step(_connection.exists.get());
    if (code != SQLITE_ROW && code != SQLITE_DONE) logFailure(onKey("hasKey", key));
    // A row of any type counts, so this can be true while a getter for another type returns false.
    return code == SQLITE_ROW;
}

// --- Changing ---

void SqlitePrefsStore::setInt(const std::string& key, int value) {
    change({Change::Kind::Set, key, kTypeInt, value, {}});
}

void SqlitePrefsStore::setFloat(const std::string& key, float value) {
    change({Change::Kind::Set, key, kTypeFloat, bitsFromFloat(value), {}});
}

void SqlitePrefsStore::setString(const std::string& key, const std::string& value) {
    change({Change::Kind::Set, key, kTypeString, 0, value});
}

void SqlitePrefsStore::deleteKey(const std::string& key) { change({Change::Kind::Delete, key, 0, 0, {}}); }

void SqlitePrefsStore::deleteAll() { change({Change::Kind::DeleteAll, {}, 0, 0, {}}); }

// Outside a batch SQLite commits as part of the step, so a full disk or a lock shows up as a
// result other than SQLITE_DONE. Failures are left to the caller to report, and the connection's
// error message still describes them on return.
bool SqlitePrefsStore::run(const Change& c) {
    Connection& k = _connection;
    if (!k.upsert) return false;
    if (c.kind == Change::Kind::DeleteAll) {
        StatementUse use(k.removeAll.get());
        return sqlite3_step(k.removeAll.get()) == SQLITE_DONE;
    }
    if (c.kind == Change::Kind::Delete) {
        StatementUse use(k.remove.get());
        // Deleting a key that is not there also ends in SQLITE_DONE, so it counts as success.
        return bindKey(k.remove.get(), c.key) == SQLITE_OK && sqlite3_step(k.remove.get()) == SQLITE_DONE;
    }
    sqlite3_stmt* statement = k.upsert.get();
    StatementUse use(statement);
    // The value is bound without a copy, so `c` must outlive the guard. The result is kept and
    // checked together with the other binds below, before the statement is stepped.
    const int bound = c.type == kTypeString ? sqlite3_bind_text(statement, 3, c.text.data(),
                                                                static_cast<int>(c.text.size()), SQLITE_STATIC)
                                            : sqlite3_bind_int64(statement, 3, c.number);
    return bindKey(statement, c.key) == SQLITE_OK && sqlite3_bind_int(statement, 2, c.type) == SQLITE_OK &&
           bound == SQLITE_OK && sqlite3_step(statement) == SQLITE_DONE;
}

void SqlitePrefsStore::runInMemory(const Change& c) {
    // Clearing everything makes the earlier keys irrelevant, so only the flag and later keys
    // remain. Set a, deleteAll, set b leaves _unstored = {b} with the flag on, and the retry
    // empties the file's table before writing b.
    if (c.kind == Change::Kind::DeleteAll) {
        _unstored.clear();
        _unstoredDeleteAll = true;
    } else {
        _unstored.insert(c.key);
    }
    if (!run(c)) logFailure("keeping a change in memory");
}

// The new connection is built in full before the old one is given up; if that fails, _inMemory
// stays false and callers check it. An open transaction must be rolled back first, or the copy
// would include its uncommitted writes.
void SqlitePrefsStore::keepInMemory(const std::string& reason) {
    Connection memory;
    if (memory.connect(kInMemory)) return; // nothing better than the file as it is
    // The file's committed values, then the memory connection's own statements.
    const bool copied = copyDatabase(_connection.db.get(), memory.db.get());
    if (!copied || !exec(memory.db.get(), kCreateTable) || memory.prepareAll())
        Debug::log("Preferences: the stored values could not all be read into memory");
    // Closed explicitly because a plain move assignment would replace the database handle before
    // the old statements.
    _connection.close();
    _connection = std::move(memory);
    _inMemory = true;
    _lastRetry = std::chrono::steady_clock::now();
    startStreak("cannot store changes in " + _path + " (" + reason + ")");
}

void SqlitePrefsStore::change(Change c) {
    std::lock_guard lock(_mutex);
    if (!_connection.db) return;
    if (_batchDepth > 0) {
        // Inside a batch the file's open transaction (or memory) takes the change; it is kept too,
        // so that a refused commit can still be kept in memory whole.
        if (!_inMemory && !run(c)) {
            // Copied first, because ROLLBACK and the calls after it overwrite the connection's
            // message. The rollback's own result is ignored: SQLite may already have rolled back
            // by itself, for instance on a full disk.
            const std::string reason = sqlite3_errmsg(_connection.db.get());
            exec(_connection.db.get(), "ROLLBACK");
            keepInMemory(reason);
            // The rollback removed the batch's earlier writes from the file, so they are replayed
            // in order. The current change joins _batch only after this, so it is not run twice.
            for (const Change& earlier : _batch) runInMemory(earlier);
        }
        if (_inMemory) runInMemory(c);
        _batch.push_back(std::move(c));
        return;
    }
    if (_inMemory) {
        runInMemory(c);
        // The change is already in memory here, so a successful retry stores it as well. With an
        // interval of 2 seconds, a write 0.5 seconds after the last attempt only stays in memory,
        // and one after 2 seconds tries the file.
        if (!_path.empty() && std::chrono::steady_clock::now() - _lastRetry >= std::chrono::duration<double>(retrySeconds))
            retryStoring();
        return;
    }
    if (!run(c)) {
        keepInMemory(sqlite3_errmsg(_connection.db.get()));
        if (_inMemory) runInMemory(c);
    }
}

void SqlitePrefsStore::beginBatch() {
    std::lock_guard lock(_mutex);
    // The depth is counted even with no database or in memory, so that each endBatch() finds its
    // match. Only the outermost call opens a transaction.
    if (_batchDepth++ > 0 || !_connection.db || _inMemory) return;
    // IMMEDIATE takes the write lock now, so a file that is locked or read-only is found out here
    // and not at the first write.
    if (!exec(_connection.db.get(), "BEGIN IMMEDIATE")) keepInMemory(sqlite3_errmsg(_connection.db.get()));
}

void SqlitePrefsStore::endBatch() {
    std::lock_guard lock(_mutex);
    // An endBatch() without a begin is ignored, and an inner one only lowers the depth: from 2 to
    // 1 nothing is committed.
    if (_batchDepth == 0 || --_batchDepth > 0) return;
    std::vector<Change> batch = std::move(_batch);
    _batch.clear();
    // In memory the batch's changes were applied and their keys noted as they came in, so there is
    // nothing to commit.
    if (!_connection.db || _inMemory) return;
    if (!exec(_connection.db.get(), "COMMIT")) {
        const std::string reason = sqlite3_errmsg(_connection.db.get());
        exec(_connection.db.get(), "ROLLBACK");
        keepInMemory(reason);
        for (const Change& c : batch) runInMemory(c);
    }
}

// The file is written through a separate connection while the memory one stays in use, so an early
// return or a rollback loses nothing that waits. Only the owed keys are touched; other rows keep
// what the file holds, unless a deleteAll() is owed.
bool SqlitePrefsStore::retryStoring() {
    // Set before the attempt, so that failed attempts are spaced out too.
    _lastRetry = std::chrono::steady_clock::now();
    if (_path.empty() || _batchDepth > 0) return false;
    Connection file;
    if (file.connect(_path)) return false;
    sqlite3* db = file.db.get();
    if (!exec(db, "BEGIN IMMEDIATE")) return false;
    bool stored = !_unstoredDeleteAll || exec(db, kDeleteAllSql);
    for (auto it = _unstored.begin(); stored && it != _unstored.end(); ++it) {
        sqlite3_stmt* row = _connection.select.get();
        StatementUse use(row);
        if (bindKey(row, *it) != SQLITE_OK) {
            stored = false;
            break;
        }
        const int code = sqlite3_step(row);
        // The memory copy decides what each key needs: a row there is written to the file, no row
        // means the key was deleted and is removed there. The values are bound as SQLite holds
        // them, so float bit patterns and text pass through unconverted.
        if (code == SQLITE_ROW) {
            StatementUse write(file.upsert.get());
            stored = bindKey(file.upsert.get(), *it) == SQLITE_OK &&
                     sqlite3_bind_value(file.upsert.get(), 2, sqlite3_column_value(row, 0)) == SQLITE_OK &&
                     sqlite3_bind_value(file.upsert.get(), 3, sqlite3_column_value(row, 1)) == SQLITE_OK &&
                     sqlite3_step(file.upsert.get()) == SQLITE_DONE;
        } else if (code == SQLITE_DONE) {
            StatementUse remove(file.remove.get());
            stored = bindKey(file.remove.get(), *it) == SQLITE_OK && sqlite3_step(file.remove.get()) == SQLITE_DONE;
        } else {
            stored = false;
        }
    }
    if (!stored || !exec(db, "COMMIT")) {
        exec(db, "ROLLBACK");
        return false;
    }
    // Reached only after the commit, so the owed keys are forgotten only once the file has them.
    // From here reads come from the file again.
    _connection.close();
    _connection = std::move(file);
    _inMemory = false;
    _unstored.clear();
    _unstoredDeleteAll = false;
    return true;
}

void SqlitePrefsStore::save() {
    std::lock_guard lock(_mutex);
    // SQLite refuses a checkpoint inside a transaction, so a save during a batch does nothing.
    if (!_connection.db || _batchDepth > 0) return;
    if (_inMemory) {
        retryStoring();
        return;
    }
    if (!exec(_connection.db.get(), "PRAGMA wal_checkpoint(TRUNCATE)")) logFailure("save");
}

std::string SqlitePrefsStore::dumpJson() {
    std::lock_guard lock(_mutex);
    std::string out = "{";
    if (_connection.all) {
        StatementUse use(_connection.all.get());
        int code;
        while ((code = sqlite3_step(_connection.all.get())) == SQLITE_ROW) {
            // A length above 1 means an entry already follows the opening brace, so a comma is
            // due.
            if (out.size() > 1) out += ',';
            appendJsonEntry(out, _connection.all.get());
        }
        if (code != SQLITE_DONE) logFailure("dumpJson");
    }
    out += '}';
    return out;
}

} // namespace iw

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

constexpr const char* kSelectSql = "SELECT type, value FROM prefs WHERE key = ?1";
constexpr const char* kUpsertSql = "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)";
constexpr const char* kExistsSql = "SELECT 1 FROM prefs WHERE key = ?1";
constexpr const char* kDeleteSql = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAllSql = "DELETE FROM prefs";
constexpr const char* kAllSql = "SELECT key, type, value FROM prefs ORDER BY key";

bool isDamageCode(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Resets a cached statement when the operation using it ends, however it ends.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* statement) : _statement(statement) {}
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

std::string_view columnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(statement, column)))
                : std::string_view();
}

int bindKey(sqlite3_stmt* statement, const std::string& key) {
    return sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
}

float floatFromBits(std::int64_t bits) {
    const auto word = static_cast<std::uint32_t>(bits);
    float value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}
std::int64_t bitsFromFloat(float value) {
    std::uint32_t word;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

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
        if (error) fs::remove(wal, error);
        if (fs::exists(wal, error)) return {};
    }
    fs::remove(path + "-shm", error);
    return aside;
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
    std::unique_ptr<SqlitePrefsStore> store(new SqlitePrefsStore);
    const std::string path = dataPath(dataDir);
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
    std::optional<Failure> failure;
    if (error) {
        failure = Failure{false, "cannot create the folder: " + error.message()};
    } else {
        failure = store->connect(path);
    }
    if (failure && failure->damaged) {
        store->close();
        const std::string aside = moveAside(path);
        if (!aside.empty()) {
            Debug::log("Preferences file " + path + " is damaged (" + failure->message + "); moved to " +
                       aside + ", starting with defaults");
            failure = store->connect(path);
        }
    }
    if (!failure) return store;

    Debug::log("Cannot use preferences file " + path + " (" + failure->message +
               "); preferences are kept in memory only");
    store->close();
    store->_inMemory = true;
    if (auto memoryFailure = store->connect(kInMemory)) {
        Debug::log("Cannot open an in-memory preference store (" + memoryFailure->message +
                   "); preferences are not kept");
        store->close();
    }
    return store;
}

SqlitePrefsStore::~SqlitePrefsStore() = default;

void SqlitePrefsStore::close() {
    _select.reset();
    _upsert.reset();
    _exists.reset();
    _delete.reset();
    _deleteAll.reset();
    _all.reset();
    _db.reset();
}

std::optional<SqlitePrefsStore::Failure> SqlitePrefsStore::connect(const std::string& path) {
    sqlite3* raw = nullptr;
    const int openCode =
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    _db.reset(raw); // a handle comes back even when opening fails, and must be closed
    if (openCode != SQLITE_OK) {
        return Failure{isDamageCode(openCode), raw ? sqlite3_errmsg(raw) : sqlite3_errstr(openCode)};
    }
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);

    const auto failed = [&] { return Failure{isDamageCode(sqlite3_errcode(raw)), sqlite3_errmsg(raw)}; };
    // WAL with synchronous=NORMAL: a commit is in the log (and so in the OS) when the setter returns,
    // which survives a killed process; only a power cut may lose the last commits.
    if (sqlite3_exec(raw, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(raw, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return failed();
    }
#ifdef __EMSCRIPTEN__
    // In a page the folder lives in memory until the page copies it to the browser's storage: every
    // commit asks for that copy (the page makes one per batch of commits).
    sqlite3_commit_hook(
        raw,
        [](void*) {
            EM_ASM(if (Module.iwProfileChanged) Module.iwProfileChanged(););
            return 0;
        },
        nullptr);
#endif

    std::string check;
    const auto keepFirstColumn = [](void* target, int, char** values, char**) {
        if (values[0]) *static_cast<std::string*>(target) = values[0];
        return 0;
    };
    if (sqlite3_exec(raw, "PRAGMA quick_check(1)", keepFirstColumn, &check, nullptr) != SQLITE_OK) {
        return failed();
    }
    if (check != "ok") return Failure{true, "integrity check: " + oneLine(check)};

    if (sqlite3_exec(raw, kCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK) return failed();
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

std::optional<SqlitePrefsStore::Failure> SqlitePrefsStore::prepareAll() {
    const std::pair<Statement*, const char*> statements[] = {
        {&_select, kSelectSql}, {&_upsert, kUpsertSql},       {&_exists, kExistsSql},
        {&_delete, kDeleteSql}, {&_deleteAll, kDeleteAllSql}, {&_all, kAllSql},
    };
    for (const auto& [statement, sql] : statements) {
        sqlite3_stmt* raw = nullptr;
        const int code = sqlite3_prepare_v3(_db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
        statement->reset(raw);
        if (code != SQLITE_OK) return Failure{isDamageCode(code), sqlite3_errmsg(_db.get())};
    }
    return std::nullopt;
}

void SqlitePrefsStore::logFailure(const std::string& what) {
    Debug::log("Preferences: " + what + " failed: " + sqlite3_errmsg(_db.get()));
}

bool SqlitePrefsStore::findTyped(const std::string& key, int type) {
    if (bindKey(_select.get(), key) != SQLITE_OK) return false;
    const int code = sqlite3_step(_select.get());
    if (code == SQLITE_ROW) {
        const int wantedStorage = type == kTypeString ? SQLITE_TEXT : SQLITE_INTEGER;
        return sqlite3_column_int(_select.get(), 0) == type &&
               sqlite3_column_type(_select.get(), 1) == wantedStorage;
    }
    if (code != SQLITE_DONE) logFailure(onKey("read", key));
    return false;
}

bool SqlitePrefsStore::getInt(const std::string& key, int& out) {
    std::lock_guard lock(_mutex);
    if (!_db) return false;
    StatementUse use(_select.get());
    if (!findTyped(key, kTypeInt)) return false;
    out = static_cast<int>(sqlite3_column_int64(_select.get(), 1));
    return true;
}

bool SqlitePrefsStore::getFloat(const std::string& key, float& out) {
    std::lock_guard lock(_mutex);
    if (!_db) return false;
    StatementUse use(_select.get());
    if (!findTyped(key, kTypeFloat)) return false;
    out = floatFromBits(sqlite3_column_int64(_select.get(), 1));
    return true;
}

bool SqlitePrefsStore::getString(const std::string& key, std::string& out) {
    std::lock_guard lock(_mutex);
    if (!_db) return false;
    StatementUse use(_select.get());
    if (!findTyped(key, kTypeString)) return false;
    out = columnText(_select.get(), 1);
    return true;
}

void SqlitePrefsStore::write(const char* what, const std::string& key, int type, std::int64_t number,
                             const std::string* text) {
    std::lock_guard lock(_mutex);
    if (!_db) return;
    sqlite3_stmt* statement = _upsert.get();
    StatementUse use(statement);
    const int bound =
        text ? sqlite3_bind_text(statement, 3, text->data(), static_cast<int>(text->size()), SQLITE_STATIC)
             : sqlite3_bind_int64(statement, 3, number);
    if (bindKey(statement, key) != SQLITE_OK || sqlite3_bind_int(statement, 2, type) != SQLITE_OK ||
        bound != SQLITE_OK || sqlite3_step(statement) != SQLITE_DONE) {
        logFailure(onKey(what, key));
    }
}

void SqlitePrefsStore::setInt(const std::string& key, int value) {
    write("setInt", key, kTypeInt, value, nullptr);
}

void SqlitePrefsStore::setFloat(const std::string& key, float value) {
    write("setFloat", key, kTypeFloat, bitsFromFloat(value), nullptr);
}

void SqlitePrefsStore::setString(const std::string& key, const std::string& value) {
    write("setString", key, kTypeString, 0, &value);
}

bool SqlitePrefsStore::hasKey(const std::string& key) {
    std::lock_guard lock(_mutex);
    if (!_db) return false;
    StatementUse use(_exists.get());
    if (bindKey(_exists.get(), key) != SQLITE_OK) return false;
    const int code = sqlite3_step(_exists.get());
    if (code != SQLITE_ROW && code != SQLITE_DONE) logFailure(onKey("hasKey", key));
    return code == SQLITE_ROW;
}

void SqlitePrefsStore::deleteKey(const std::string& key) {
    std::lock_guard lock(_mutex);
    if (!_db) return;
    StatementUse use(_delete.get());
    if (bindKey(_delete.get(), key) != SQLITE_OK || sqlite3_step(_delete.get()) != SQLITE_DONE) {
        logFailure(onKey("deleteKey", key));
    }
}

void SqlitePrefsStore::deleteAll() {
    std::lock_guard lock(_mutex);
    if (!_db) return;
    StatementUse use(_deleteAll.get());
    if (sqlite3_step(_deleteAll.get()) != SQLITE_DONE) logFailure("deleteAll");
}

void SqlitePrefsStore::save() {
    std::lock_guard lock(_mutex);
    if (!_db || _inMemory) return;
    if (sqlite3_exec(_db.get(), "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) != SQLITE_OK) {
        logFailure("save");
    }
}

std::string SqlitePrefsStore::dumpJson() {
    std::lock_guard lock(_mutex);
    std::string out = "{";
    if (_db) {
        StatementUse use(_all.get());
        int code;
        while ((code = sqlite3_step(_all.get())) == SQLITE_ROW) {
            if (out.size() > 1) out += ',';
            appendJsonEntry(out, _all.get());
        }
        if (code != SQLITE_DONE) logFailure("dumpJson");
    }
    out += '}';
    return out;
}

} // namespace iw

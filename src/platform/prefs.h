#pragma once
// The persistent preference store: typed values by key with defaults. Every write is committed at
// once, so a crash loses nothing that a setter has returned from.
#include <memory>
#include <string>

namespace iw {

class PlayerPrefs {
public:
    enum class Type { Int, Float, String };

    /// Reads a value; the default is returned when the key is absent or holds another type.
    static int getInt(const std::string& key, int defaultValue = 0);
    static float getFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string getString(const std::string& key, const std::string& defaultValue = "");

    /// Writes a value, committed before returning; a key holds one type at a time (the last write wins).
    static void setInt(const std::string& key, int value);
    static void setFloat(const std::string& key, float value);
    static void setString(const std::string& key, const std::string& value);

    static bool hasKey(const std::string& key);
    static void deleteKey(const std::string& key);
    static void deleteAll();
    /// Flushes to disk (a checkpoint of the write-ahead log). Writes are durable without it.
    static void save();

    /// Writes between beginBatch() and the matching endBatch() are committed together: a process
    /// killed in between loses all of them, never only some. Batches nest (the outermost commits).
    static void beginBatch();
    static void endBatch();
    /// A batch for the lifetime of a scope.
    class Batch {
    public:
        Batch() { beginBatch(); }
        ~Batch() { endBatch(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };

    /// Every key with its type and value as one JSON object ({"key": {"type": "int", "value": 3}}).
    static std::string dumpJson();
};

/// The store behind PlayerPrefs. The program opens one at start and installs it; tests install
/// their own. With none installed every read returns its default and writes are dropped.
class PrefsStore {
public:
    virtual ~PrefsStore() = default;
    virtual bool getInt(const std::string& key, int& out) = 0;
    virtual bool getFloat(const std::string& key, float& out) = 0;
    virtual bool getString(const std::string& key, std::string& out) = 0;
    virtual void setInt(const std::string& key, int value) = 0;
    virtual void setFloat(const std::string& key, float value) = 0;
    virtual void setString(const std::string& key, const std::string& value) = 0;
    virtual bool hasKey(const std::string& key) = 0;
    virtual void deleteKey(const std::string& key) = 0;
    virtual void deleteAll() = 0;
    virtual void save() = 0;
    virtual std::string dumpJson() = 0;
    /// See PlayerPrefs::beginBatch; a store without transactions commits each write alone.
    virtual void beginBatch() {}
    virtual void endBatch() {}

    /// Installs the store used by PlayerPrefs (null: none). The caller keeps ownership.
    static void install(PrefsStore* store);
    static PrefsStore* installed();
};

/// Opens (or creates) the SQLite store file "prefs.db" in dataDir. A damaged file is moved aside
/// (to "prefs.db.damaged-<time>") with a log line and a fresh store is created. Never null: when the
/// file cannot take changes (a read-only folder, a full disk) its saved values are still read, and
/// changes are kept in memory and stored by later retries (one log line per streak of failures,
/// and the player is told once on screen).
std::unique_ptr<PrefsStore> openPrefsStore(const std::string& dataDir);

} // namespace iw

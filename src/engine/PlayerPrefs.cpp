/*
 * Passes each preference call on to one process-wide store, whose pointer is set through install
 * and read again on every call. While no store is installed, reads give the caller's default,
 * writes and saves do nothing, and the dump is an empty JSON object. Floats are checked on both
 * sides: a number that is not finite is neither stored nor handed out.
 */
#include <atomic>
#include <cmath>

#include "platform/log.h"

#include "platform/prefs.h"

namespace iw {

namespace {
// Atomic, so a thread sees either the old pointer or the new one. Nothing here deletes the store:
// whoever installs it keeps it alive while calls can still reach it.
std::atomic<PrefsStore*> installedStore{nullptr};
} // namespace

void PrefsStore::install(PrefsStore* store) { installedStore.store(store); }

PrefsStore* PrefsStore::installed() { return installedStore.load(); }

int PlayerPrefs::getInt(const std::string& key, int defaultValue) {
    PrefsStore* store = PrefsStore::installed();
    int value = 0;
    // The local value is used only when the store reports success, so whatever a failed read
    // leaves in it never reaches the caller.
    return store && store->getInt(key, value) ? value : defaultValue;
}

float PlayerPrefs::getFloat(const std::string& key, float defaultValue) {
    PrefsStore* store = PrefsStore::installed();
    float value = 0.0f;
    if (!store || !store->getFloat(key, value)) return defaultValue;
    // A NaN or infinity (a damaged or edited store) would spread through everything computed from it.
    if (!std::isfinite(value)) {
        Debug::log("Preferences: \"" + key + "\" holds a number that is not finite; using the default");
        return defaultValue;
    }
    return value;
}

std::string PlayerPrefs::getString(const std::string& key, const std::string& defaultValue) {
    PrefsStore* store = PrefsStore::installed();
    std::string value;
    return store && store->getString(key, value) ? value : defaultValue;
}

void PlayerPrefs::setInt(const std::string& key, int value) {
    if (PrefsStore* store = PrefsStore::installed()) store->setInt(key, value);
}

void PlayerPrefs::setFloat(const std::string& key, float value) {
    // Tested before the store is looked up: a refused number is logged even without a store, and
    // what the key held before stays.
    if (!std::isfinite(value)) {
        Debug::log("Preferences: \"" + key + "\" not stored: the number is not finite");
        return;
    }
    if (PrefsStore* store = PrefsStore::installed()) store->setFloat(key, value);
}

void PlayerPrefs::setString(const std::string& key, const std::string& value) {
    if (PrefsStore* store = PrefsStore::installed()) store->setString(key, value);
}

bool PlayerPrefs::hasKey(const std::string& key) {
    PrefsStore* store = PrefsStore::installed();
    return store && store->hasKey(key);
}

void PlayerPrefs::deleteKey(const std::string& key) {
    if (PrefsStore* store = PrefsStore::installed()) store->deleteKey(key);
}

void PlayerPrefs::deleteAll() {
    if (PrefsStore* store = PrefsStore::installed()) store->deleteAll();
}

void PlayerPrefs::beginBatch() {
    if (PrefsStore* store = PrefsStore::installed()) store->beginBatch();
}

void PlayerPrefs::endBatch() {
    if (PrefsStore* store = PrefsStore::installed()) store->endBatch();
}

void PlayerPrefs::save() {
    if (PrefsStore* store = PrefsStore::installed()) store->save();
}

std::string PlayerPrefs::dumpJson() {
    PrefsStore* store = PrefsStore::installed();
    return store ? store->dumpJson() : "{}";
}

} // namespace iw

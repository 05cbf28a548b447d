#include <atomic>

#include "platform/prefs.h"

namespace iw {

namespace {
std::atomic<PrefsStore*> installedStore{nullptr};
} // namespace

void PrefsStore::install(PrefsStore* store) { installedStore.store(store); }

PrefsStore* PrefsStore::installed() { return installedStore.load(); }

int PlayerPrefs::getInt(const std::string& key, int defaultValue) {
    PrefsStore* store = PrefsStore::installed();
    int value = 0;
    return store && store->getInt(key, value) ? value : defaultValue;
}

float PlayerPrefs::getFloat(const std::string& key, float defaultValue) {
    PrefsStore* store = PrefsStore::installed();
    float value = 0.0f;
    return store && store->getFloat(key, value) ? value : defaultValue;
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

void PlayerPrefs::save() {
    if (PrefsStore* store = PrefsStore::installed()) store->save();
}

std::string PlayerPrefs::dumpJson() {
    PrefsStore* store = PrefsStore::installed();
    return store ? store->dumpJson() : "{}";
}

} // namespace iw

#pragma once
// A fresh preference store in its own folder for each test; restartStore() closes it and opens a
// new store object on the same file, as a restarted program would.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "platform/prefs.h"

namespace iw::test {

class PrefsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        static int folders = 0;
        dir = std::filesystem::temp_directory_path() /
              ("iw_data_tests_" + std::to_string(::getpid()) + "_" + std::to_string(++folders));
        std::filesystem::remove_all(dir);
        openStore();
    }

    void TearDown() override {
        PrefsStore::install(nullptr);
        store.reset();
        std::filesystem::remove_all(dir);
    }

    void restartStore() {
        PrefsStore::install(nullptr);
        store.reset();
        openStore();
    }

    std::filesystem::path dir;
    std::unique_ptr<PrefsStore> store;

private:
    void openStore() {
        store = openPrefsStore(dir.string());
        PrefsStore::install(store.get());
    }
};

} // namespace iw::test

#pragma once
// A small writer of JSON objects for the run report (the app does not use the content loader).
#include <map>
#include <string>
#include <vector>

namespace iw {

class JsonWriter {
public:
    JsonWriter& field(const std::string& key, const std::string& value);
    JsonWriter& field(const std::string& key, const char* value) { return field(key, std::string(value)); }
    JsonWriter& field(const std::string& key, double value);
    JsonWriter& field(const std::string& key, long value);
    JsonWriter& field(const std::string& key, int value) { return field(key, static_cast<long>(value)); }
    JsonWriter& field(const std::string& key, bool value);
    /// A nested object, written by another writer.
    JsonWriter& object(const std::string& key, const JsonWriter& value);
    JsonWriter& raw(const std::string& key, const std::string& json);
    std::string str() const;

private:
    std::vector<std::pair<std::string, std::string>> _fields;
};

} // namespace iw

#include "app/JsonWriter.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace iw {

std::string JsonWriter::quote(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

JsonWriter& JsonWriter::field(const std::string& key, const std::string& value) { return raw(key, quote(value)); }

JsonWriter& JsonWriter::field(const std::string& key, double value) {
    if (!std::isfinite(value)) return raw(key, "null");
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return raw(key, std::string(buf, p));
}

JsonWriter& JsonWriter::field(const std::string& key, long value) { return raw(key, std::to_string(value)); }
JsonWriter& JsonWriter::field(const std::string& key, bool value) { return raw(key, value ? "true" : "false"); }
JsonWriter& JsonWriter::object(const std::string& key, const JsonWriter& value) { return raw(key, value.str()); }

JsonWriter& JsonWriter::raw(const std::string& key, const std::string& json) {
    for (auto& f : _fields)
        if (f.first == key) {
            f.second = json;
            return *this;
        }
    _fields.emplace_back(key, json);
    return *this;
}

std::string JsonWriter::str() const {
    std::string out = "{";
    for (std::size_t i = 0; i < _fields.size(); ++i) {
        if (i) out += ", ";
        out += quote(_fields[i].first) + ": " + _fields[i].second;
    }
    return out + "}";
}

} // namespace iw

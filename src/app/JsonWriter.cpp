/*
 * Gathers key and value pairs and joins them into one JSON object: the typed overloads turn values
 * into JSON text, raw() stores it, and str() adds quoted keys, commas and braces.
 */
#include "app/JsonWriter.h"

#include <charconv>
#include <cmath>

#include "engine/FloatChars.h"

#include "platform/log.h"
#include "platform/text.h"

namespace iw {

JsonWriter& JsonWriter::field(const std::string& key, const std::string& value) {
    return raw(key, TextFormat::jsonQuote(value));
}

JsonWriter& JsonWriter::field(const std::string& key, double value) {
    // JSON has no NaN or infinity, and readers of the report expect a number here.
    if (!std::isfinite(value)) {
        Debug::log("report: \"" + key + "\" is not a finite number; written as 0");
        return raw(key, "0");
    }
    char buf[64];
    return raw(key, std::string(buf, floatchars::toChars(buf, buf + sizeof buf, value)));
}

JsonWriter& JsonWriter::field(const std::string& key, long value) { return raw(key, std::to_string(value)); }
JsonWriter& JsonWriter::field(const std::string& key, bool value) {
    return raw(key, value ? "true" : "false");
}
// The nested text is taken now; fields added to the inner writer later do not appear.
JsonWriter& JsonWriter::object(const std::string& key, const JsonWriter& value) {
    return raw(key, value.str());
}

// The text is stored unquoted and unchecked, so it must already be valid JSON. A repeated key
// keeps its first place: a=1, b=2, a=3 gives {"a": 3, "b": 2}.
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
        out += TextFormat::jsonQuote(_fields[i].first) + ": " + _fields[i].second;
    }
    return out + "}";
}

} // namespace iw

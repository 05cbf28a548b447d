// Interface state: texts, images, sliders, the input field, the scroll view, the GUI commands and
// the colour mark-up.
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/fields.h"
#include "platform/time.h"
#include "platform/ui.h"

namespace iw {

void Text::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("text", text);
    v.field("fontSize", fontSize);
    v.field("color", color);
    v.field("alignment", alignment);
    v.field("billboard", billboard);
}

void Image::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("sprite", sprite);
    v.field("color", color);
    v.field("size", size);
    v.field("fillMethod", fillMethod);
    v.field("fillAmount", fillAmount);
    v.field("billboard", billboard);
    v.field("sortingOrder", sortingOrder);
}

// ----- Slider -------------------------------------------------------------------------------

void Slider::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("minValue", minValue);
    v.field("maxValue", maxValue);
    v.field("fillRect", fillRect);
    v.field("value", _value);
}

void Slider::awake() { setValue(_value); }

void Slider::setValue(float v) {
    _value = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    if (Image* fill = fillRect.get())
        fill->fillAmount = maxValue > minValue ? (_value - minValue) / (maxValue - minValue) : 1.0f;
}

// ----- Input field --------------------------------------------------------------------------

namespace {

Ref<InputField>& focusedField() {
    static Ref<InputField> field;
    return field;
}

/// True for the bytes that start a UTF-8 character (not continuation bytes).
bool startsCharacter(unsigned char byte) { return (byte & 0xC0) != 0x80; }

/// The text cut to at most `limit` characters, never inside one.
std::string cutToCharacters(const std::string& text, int limit) {
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!startsCharacter(static_cast<unsigned char>(text[i]))) continue;
        if (count == limit) return text.substr(0, i);
        ++count;
    }
    return text;
}

} // namespace

void InputField::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("characterLimit", characterLimit);
    v.field("textComponent", textComponent);
}

void InputField::setText(const std::string& t) {
    _text = characterLimit > 0 ? cutToCharacters(t, characterLimit) : t;
    if (Text* shown = textComponent.get()) shown->text = _text;
    if (onValueChanged) onValueChanged(_text);
}

void InputField::activateInputField() {
    InputField* previous = focusedField().get();
    if (previous && previous != this) previous->deactivateInputField();
    _focused = true;
    focusedField() = Ref<InputField>(this);
}

void InputField::deactivateInputField() {
    if (!_focused) return;
    _focused = false;
    if (focusedField().get() == this) focusedField().reset();
    if (onEndEdit) onEndEdit(_text);
}

void InputField::onDisable() { deactivateInputField(); }

InputField* InputField::focused() { return focusedField().get(); }

// ----- Scroll view --------------------------------------------------------------------------

void ScrollRect::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("content", content);
    v.field("viewWidth", viewWidth);
    v.field("contentWidth", contentWidth);
}

void ScrollRect::setHorizontalNormalizedPosition(float p) {
    _position = Mathf::clamp01(p);
    if (Transform* t = content.get()) {
        Vector3 local = t->localPosition();
        local.x = -std::max(0.0f, contentWidth - viewWidth) * _position;
        t->setLocalPosition(local);
    }
}

void ScrollRect::drag(float deltaX) {
    float travel = std::max(0.0f, contentWidth - viewWidth);
    if (travel <= 0) return setHorizontalNormalizedPosition(0);
    setHorizontalNormalizedPosition(_position - deltaX / travel);
}

// ----- Immediate-mode commands --------------------------------------------------------------

std::vector<GUI::Command>& GUI::frameCommands() {
    static std::vector<Command> commands;
    static long frame = -1;
    if (Time::frameCount() != frame) {
        frame = Time::frameCount();
        commands.clear();
    }
    return commands;
}

void GUI::label(const Vector2& topLeft, const std::string& text, const Color& color) {
    frameCommands().push_back(Command{Command::Kind::Label, topLeft, {0, 0}, text, color});
}

void GUI::rect(const Vector2& topLeft, const Vector2& size, const Color& color) {
    frameCommands().push_back(Command{Command::Kind::Rect, topLeft, size, {}, color});
}

// ----- Colour mark-up -----------------------------------------------------------------------

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

struct NamedColor {
    const char* name;
    Color color;
};
constexpr NamedColor kNamedColors[] = {
    {"red", {1, 0.15f, 0.12f, 1}},   {"green", {0.2f, 0.9f, 0.25f, 1}}, {"blue", {0.25f, 0.45f, 1, 1}},
    {"white", Color::white()},       {"black", Color::black()},         {"yellow", Color::yellow()},
    {"cyan", {0, 1, 1, 1}},          {"magenta", {1, 0, 1, 1}},         {"grey", {0.5f, 0.5f, 0.5f, 1}},
    {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"orange", {1, 0.65f, 0, 1}},
};

bool parseHexColor(const std::string& hex, Color& out) {
    if (hex.size() != 7 && hex.size() != 9) return false;
    if (!std::all_of(hex.begin() + 1, hex.end(), [](unsigned char c) { return std::isxdigit(c); }))
        return false;
    auto byte = [&](std::size_t i) {
        return static_cast<float>(std::strtol(hex.substr(i, 2).c_str(), nullptr, 16)) / 255.0f;
    };
    out = Color(byte(1), byte(3), byte(5), hex.size() == 9 ? byte(7) : 1.0f);
    return true;
}

bool parseColorValue(std::string value, Color& out) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    if (!value.empty() && value.front() == '#') return parseHexColor(value, out);
    std::string key = lower(value);
    for (const NamedColor& n : kNamedColors)
        if (key == n.name) {
            out = n.color;
            return true;
        }
    return false;
}

constexpr const char* kOpenTag = "<color=";
constexpr const char* kCloseTag = "</color>";

} // namespace

std::vector<TextRun> parseColorMarkup(const std::string& text, const Color& base) {
    std::vector<TextRun> runs;
    std::vector<Color> stack{base};
    std::string pending;
    auto flush = [&] {
        if (pending.empty()) return;
        if (!runs.empty() && runs.back().color == stack.back())
            runs.back().text += pending;
        else
            runs.push_back({pending, stack.back()});
        pending.clear();
    };
    const std::size_t openLen = std::char_traits<char>::length(kOpenTag);
    const std::size_t closeLen = std::char_traits<char>::length(kCloseTag);
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            std::size_t end = text.find('>', i);
            std::string tag = end == std::string::npos ? std::string() : lower(text.substr(i, end - i + 1));
            Color c;
            if (tag.size() > openLen && tag.compare(0, openLen, kOpenTag) == 0 &&
                parseColorValue(text.substr(i + openLen, end - i - openLen), c)) {
                flush();
                stack.push_back(c);
                i = end + 1;
                continue;
            }
            if (tag.size() == closeLen && tag == kCloseTag) {
                flush();
                if (stack.size() > 1) stack.pop_back(); // a stray closing tag is dropped
                i = end + 1;
                continue;
            }
        }
        pending += text[i++];
    }
    flush();
    return runs;
}

std::string stripColorMarkup(const std::string& text) {
    std::string out;
    for (const TextRun& r : parseColorMarkup(text, Color::white()))
        out += r.text;
    return out;
}

} // namespace iw

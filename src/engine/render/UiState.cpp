// Interface state: texts, images, sliders, the input field, the scroll view, the GUI commands and
// the colour mark-up.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>

#include "engine/World.h"
#include "platform/fields.h"
#include "platform/input.h"
#include "platform/render.h"
#include "platform/time.h"
#include "platform/ui.h"

namespace iw {

// Holds the state behind the interface components and works out what would be seen, without
// drawing. shownElements gathers visible texts and images from the object tree once, then projects
// them through each camera; isShown and shownTexts build on its result. GUI calls append to a
// command list that lasts for one frame. The colour mark-up parser is shared by size estimates,
// visibility tests and plain text, so they agree on which tags count.
void Text::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("text", text);
    v.field("fontSize", fontSize);
    v.field("color", color);
    v.field("alignment", alignment);
    v.field("anchor", anchor);
    v.field("billboard", billboard);
}

namespace {
/// The average advance of a character of the interface font, in line heights.
constexpr float kAverageCharacterWidth = 0.55f;
} // namespace

// An estimate from the longest line, not a font measurement. "Hi\nthere" at size 20 has a longest
// line of 5 characters and 2 lines, so it gives 55 by 40. Empty text is still one line high.
Vector2 Text::estimatedSize() const {
    const std::string plain = stripColorMarkup(text);
    int lines = 1, longest = 0, current = 0;
    for (unsigned char c : plain) {
        if (c == '\n') {
            ++lines;
            current = 0;
        } else if ((c & 0xC0) != 0x80) { // count characters, not UTF-8 continuation bytes
            longest = std::max(longest, ++current);
        }
    }
    return Vector2(static_cast<float>(longest) * kAverageCharacterWidth * fontSize,
                   static_cast<float>(lines) * fontSize);
}

void Image::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("sprite", sprite);
    v.field("color", color);
    v.field("size", size);
    v.field("anchor", anchor);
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

// Loading content writes the value directly, so this passes it through setValue to clamp it and
// bring the fill image into step.
void Slider::awake() { setValue(_value); }

void Slider::setValue(float v) {
    // std::clamp needs its lower bound first, so the two limits are sorted in case they were given
    // in reverse.
    _value = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    // With limits 0 and 200 a value of 50 fills 0.25 of the image. Equal limits leave no range to
    // divide by, so the image is shown full.
    if (Image* fill = fillRect.get())
        fill->fillAmount = maxValue > minValue ? (_value - minValue) / (maxValue - minValue) : 1.0f;
}

// ----- Input field --------------------------------------------------------------------------

namespace {

// The one place that records which field has the focus; as a single reference it allows at most
// one.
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
        // Cuts just before the first character beyond the limit. With a limit of 2, a two-byte
        // letter between "a" and "b" is kept whole and the result is 3 bytes long.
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

// A limit of 0 or less means none. The text and the visible component are updated before the
// callback runs, so the callback sees the finished state. It runs even when the text is the same
// as before.
void InputField::setText(const std::string& t) {
    _text = characterLimit > 0 ? cutToCharacters(t, characterLimit) : t;
    if (Text* shown = textComponent.get()) shown->text = _text;
    if (onValueChanged) onValueChanged(_text);
}

void InputField::activateInputField() {
    InputField* previous = focusedField().get();
    // The old field ends its edit, callback included, before this one takes the focus. Activating
    // the field that already has it ends nothing.
    if (previous && previous != this) previous->deactivateInputField();
    _focused = true;
    focusedField() = Ref<InputField>(this);
}

void InputField::deactivateInputField() {
    // Makes the end of an edit report once, however often this is called.
    if (!_focused) return;
    _focused = false;
    // Focus is given up before the callback runs, so a callback that activates a field is not
    // undone afterwards.
    if (focusedField().get() == this) focusedField().reset();
    if (onEndEdit) onEndEdit(_text);
}

// A disabled field cannot keep the focus; if it had it, its edit ends here with the usual
// callback.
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
        // Moves the content left by its share of the hidden width: content 1000 wide in a view of
        // 400 at position 0.5 sits at x = -300. Content that fits does not move. The other axes
        // are kept.
        local.x = -std::max(0.0f, contentWidth - viewWidth) * _position;
        t->setLocalPosition(local);
    }
}

void ScrollRect::drag(float deltaX) {
    float travel = std::max(0.0f, contentWidth - viewWidth);
    // Nothing is hidden, so there is no travel to divide by.
    if (travel <= 0) return setHorizontalNormalizedPosition(0);
    // Dragging right brings back content on the left, hence the minus: with 600 of travel, a drag
    // of 60 lowers the position by 0.1.
    setHorizontalNormalizedPosition(_position - deltaX / travel);
}

// ----- Anchors and what is shown -------------------------------------------------------------

Vector2 UI::centerFromAnchor(Anchor anchor, const Vector2& size) {
    // Relies on Anchor listing its values row by row from the upper left, three to a row.
    const int i = static_cast<int>(anchor);
    const int column = i % 3, row = i / 3; // column: left, centre, right; row: upper, middle, lower
    // The offset runs from the anchor point to the middle of the element, with y up. An upper-left
    // anchor and a size of 100 by 20 give (50, -10).
    return Vector2((1 - column) * size.x * 0.5f, (row - 1) * size.y * 0.5f);
}

namespace {

// What place needs to know about one text or image, gathered once and reused for each camera. The
// raw pointers are used only within one shownElements call.
struct Candidate {
    Component* component;
    Vector2 size;
    UI::Anchor anchor;
    bool billboard;
    std::string text;
    const Sprite* sprite;
};

// Visible means at least one run with some opacity, so a transparent base colour can still show
// text through a colour tag. The stripped text is handed back to spare the caller a second pass.
bool visibleText(const Text& t, std::string& plain) {
    plain = stripColorMarkup(t.text);
    if (plain.empty()) return false;
    for (const TextRun& run : parseColorMarkup(t.text, t.color))
        if (run.color.a > 0) return true;
    return false;
}

// An image with a fill method shows nothing at amount 0; without one the amount is ignored.
bool visibleImage(const Image& i) {
    if (i.color.a <= 0 || i.size.x == 0 || i.size.y == 0) return false;
    return i.fillMethod == Image::FillMethod::None || i.fillAmount > 0;
}

void collect(GameObject* go, std::vector<Candidate>& out) {
    // Ends the whole branch, children included, whereas a disabled component below is skipped on
    // its own.
    if (!go->activeInHierarchy() || !go->isAlive()) return;
    for (const auto& c : go->components()) {
        if (!c->enabled() || !c->isAlive()) continue;
        std::string plain;
        if (auto* t = dynamic_cast<Text*>(c.get()); t && visibleText(*t, plain))
            out.push_back({t, t->estimatedSize(), t->anchor, t->billboard, std::move(plain), nullptr});
        else if (auto* i = dynamic_cast<Image*>(c.get()); i && visibleImage(*i))
            out.push_back({i, i->size, i->anchor, i->billboard, {}, i->sprite});
    }
    for (Transform* child : go->transform()->children())
        collect(child->gameObject(), out);
}

/// The element as `cam` shows it; false when it is outside the view.
bool place(const Candidate& c, Camera& cam, UI::Element& e) {
    const Transform* t = c.component->transform();
    const Transform* eye = cam.transform();
    const Vector3 position = t->position();
    // Measured along the view direction, not as a straight distance, to match flat near and far
    // planes. The element's position alone decides this test.
    const float depth = glm::dot(position - eye->position(), eye->forward());
    if (depth < cam.nearClipPlane || depth > cam.farClipPlane) return false;
    const Vector3 scale = t->lossyScale();
    // A billboard takes the camera's axes in place of its own but keeps its own scale.
    const Vector3 right = (c.billboard ? eye->right() : t->right()) * scale.x;
    const Vector3 up = (c.billboard ? eye->up() : t->up()) * scale.y;
    const Vector2 center = UI::centerFromAnchor(c.anchor, c.size);
    Vector2 lo(std::numeric_limits<float>::infinity()), hi(-std::numeric_limits<float>::infinity());
    // All four corners are projected, since after rotation and perspective any of them can be the
    // outermost. The box starts inside out at infinity, so the first corner sets it.
    for (float sx : {-0.5f, 0.5f})
        for (float sy : {-0.5f, 0.5f}) {
            Vector3 corner = position + right * (center.x + sx * c.size.x) + up * (center.y + sy * c.size.y);
            Vector3 p = cam.worldToScreenPoint(corner);
            lo = glm::min(lo, Vector2(p));
            hi = glm::max(hi, Vector2(p));
        }
    const float w = static_cast<float>(cam.pixelWidth()), h = static_cast<float>(cam.pixelHeight());
    // Rejects only what lies wholly off screen; an element that is partly visible counts as shown.
    if (hi.x < 0 || hi.y < 0 || lo.x > w || lo.y > h) return false;
    e.component = Ref<Component>(c.component);
    e.camera = Ref<Camera>(&cam);
    e.text = c.text;
    e.sprite = c.sprite;
    e.screenMin = lo;
    e.screenMax = hi;
    return true;
}

} // namespace

// An element seen by two cameras appears twice, once for each. The order follows the cameras
// first, then the object tree.
std::vector<UI::Element> UI::shownElements() {
    std::vector<Element> out;
    World* world = World::current();
    if (!world) return out;
    std::vector<Candidate> candidates;
    for (GameObject* go : world->allObjects())
        if (!go->transform()->parent()) collect(go, candidates);
    for (Camera* cam : Camera::allCameras())
        for (const Candidate& c : candidates) {
            // Each layer is one bit of the mask: an object on layer 5 is shown when bit 5 is set.
            if (!((cam->cullingMask >> c.component->gameObject()->layer()) & 1)) continue;
            Element e;
            if (place(c, *cam, e)) out.push_back(std::move(e));
        }
    return out;
}

bool UI::isShown(const Component* textOrImage) {
    if (!textOrImage) return false;
    // One camera is enough. The full list is built anew on each call, so for many queries it is
    // cheaper to call shownElements once.
    for (const Element& e : shownElements())
        if (e.component.get() == textOrImage) return true;
    return false;
}

std::vector<std::string> UI::shownTexts() {
    std::vector<std::string> out;
    // Images carry no text and drop out here; a text seen by two cameras is listed twice.
    for (const Element& e : shownElements())
        if (!e.text.empty()) out.push_back(e.text);
    return out;
}

// ----- Immediate-mode commands --------------------------------------------------------------

namespace {
struct GuiFrame {
    std::vector<GUI::Command> commands;
    Color tint = Color::white();
    long frame = -1;
};

/// The commands and tint of the current frame: both start afresh when a new frame begins.
GuiFrame& guiFrame() {
    static GuiFrame f;
    // The reset happens on the first GUI call of a frame, with no separate begin step. The
    // starting frame of -1 makes the very first call reset too.
    if (Time::frameCount() != f.frame) {
        f.frame = Time::frameCount();
        f.commands.clear();
        f.tint = Color::white();
    }
    return f;
}

Color times(const Color& a, const Color& b) { return Color(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a); }
} // namespace

std::vector<GUI::Command>& GUI::frameCommands() { return guiFrame().commands; }

Color GUI::color() { return guiFrame().tint; }

// Lasts until changed or until the next frame. Labels and textures take the tint when they are
// added, so earlier ones keep theirs.
void GUI::setColor(const Color& tint) { guiFrame().tint = tint; }

void GUI::label(const Vector2& topLeft, const std::string& text, const Color& color) {
    label(topLeft, text, color, UI::Anchor::UpperLeft);
}

void GUI::label(const Vector2& point, const std::string& text, const Color& color, UI::Anchor anchor) {
    GuiFrame& f = guiFrame();
    f.commands.push_back(Command{Command::Kind::Label, point, {0, 0}, text, times(color, f.tint), nullptr, anchor});
}

void GUI::rect(const Vector2& topLeft, const Vector2& size, const Color& color) {
    frameCommands().push_back(Command{Command::Kind::Rect, topLeft, size, {}, color});
}

void GUI::drawTexture(const Vector2& topLeft, const Vector2& size, const Sprite* texture) {
    GuiFrame& f = guiFrame();
    f.commands.push_back(Command{Command::Kind::Texture, topLeft, size, {}, f.tint, texture});
}

void GUI::drawTextureFullScreen(const Sprite* texture) {
    drawTexture(Vector2(0, 0), Vector2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())),
                texture);
}

// ----- Colour mark-up -----------------------------------------------------------------------

namespace {

std::string lower(std::string s) {
    // Goes through unsigned char because tolower is undefined for negative values, which bytes of
    // UTF-8 text can be. The length stays the same.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

struct NamedColor {
    const char* name;
    Color color;
};
// Names must be in lower case here, as parseColorValue lowers its input before comparing.
constexpr NamedColor kNamedColors[] = {
    {"red", {1, 0.15f, 0.12f, 1}},   {"green", {0.2f, 0.9f, 0.25f, 1}}, {"blue", {0.25f, 0.45f, 1, 1}},
    {"white", Color::white()},       {"black", Color::black()},         {"yellow", Color::yellow()},
    {"cyan", {0, 1, 1, 1}},          {"magenta", {1, 0, 1, 1}},         {"grey", {0.5f, 0.5f, 0.5f, 1}},
    {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"orange", {1, 0.65f, 0, 1}},
};

bool parseHexColor(const std::string& hex, Color& out) {
    // The length includes the #: six digits for an opaque colour, eight when alpha is given.
    if (hex.size() != 7 && hex.size() != 9) return false;
    // Checked first because strtol would quietly stop at a bad digit and return a partial value.
    if (!std::all_of(hex.begin() + 1, hex.end(), [](unsigned char c) { return std::isxdigit(c); }))
        return false;
    auto byte = [&](std::size_t i) {
        return static_cast<float>(std::strtol(hex.substr(i, 2).c_str(), nullptr, 16)) / 255.0f;
    };
    // "#ff8000", for example, gives 1, about 0.5 and 0, with alpha 1.
    out = Color(byte(1), byte(3), byte(5), hex.size() == 9 ? byte(7) : 1.0f);
    return true;
}

bool parseColorValue(std::string value, Color& out) {
    // Strips quotes only when the same kind stands at both ends; the length test keeps a lone
    // quote from counting as both.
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

// Splits text into runs of one colour. "a<color=red>b</color>c" gives "a" in the base colour, "b"
// in red and "c" in the base colour again. Tags nest through the stack, and one left open colours
// the text to its end. Anything that is not a valid tag stays in the text as written.
std::vector<TextRun> parseColorMarkup(const std::string& text, const Color& base) {
    std::vector<TextRun> runs;
    std::vector<Color> stack{base};
    std::string pending;
    auto flush = [&] {
        if (pending.empty()) return;
        // Joins neighbours of equal colour, so closing red and opening it again still gives one
        // run.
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
            // Without a closing bracket the tag is empty, matches nothing below, and the < is kept
            // as plain text.
            std::string tag = end == std::string::npos ? std::string() : lower(text.substr(i, end - i + 1));
            Color c;
            if (tag.size() > openLen && tag.compare(0, openLen, kOpenTag) == 0 &&
                parseColorValue(text.substr(i + openLen, end - i - openLen), c)) {
                // Text gathered so far belongs to the old colour, so it must be flushed before the
                // stack changes.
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

// The colour passed in does not matter, as only the characters are kept.
std::string stripColorMarkup(const std::string& text) {
    std::string out;
    for (const TextRun& r : parseColorMarkup(text, Color::white()))
        out += r.text;
    return out;
}

} // namespace iw

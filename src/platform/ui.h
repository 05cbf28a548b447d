#pragma once
// Interface elements: texts, images, sliders, an input field and a horizontal scroll view. They
// are ordinary objects placed by their transforms (on the UI plane of the "UICamera", or in the
// world for vehicle labels); a touchable control also carries a collider on the layer "UI".
#include <functional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/math.h"

namespace iw {

class Sprite;
class Camera;

/// What the interface shows, and the anchors that place texts and pictures.
class UI {
public:
    /// The point of a text block or picture that sits at its position: for an object, its
    /// transform's position; for a GUI label or picture, the given screen point.
    enum class Anchor {
        UpperLeft,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight
    };
    /// Where the centre of a block of `size` lies from its anchor point, y up:
    /// UpperLeft → (size.x / 2, −size.y / 2), MiddleCenter → (0, 0), LowerRight → (−size.x / 2, size.y / 2).
    static Vector2 centerFromAnchor(Anchor anchor, const Vector2& size);

    /// A text or picture the interface shows this frame.
    struct Element {
        Ref<Component> component; // a Text or an Image
        Ref<Camera> camera;       // the camera that shows it
        /// The text without its colour mark-up (empty for pictures).
        std::string text;
        const Sprite* sprite = nullptr;
        /// Its rectangle on the screen in pixels, origin at the bottom left (as Camera's screen
        /// points). A text's width is estimated from its characters (headless there is no font).
        Vector2 screenMin{0, 0};
        Vector2 screenMax{0, 0};
    };
    /// Every Text and Image of the current world that an enabled camera shows now: enabled, its
    /// object active, on a layer in the camera's culling mask, not fully transparent, with a
    /// non-empty text (texts), within the camera's clipping planes, and overlapping the screen.
    /// One entry per camera that shows it, in camera depth order, then hierarchy order. The same
    /// answer windowed and headless: tests check what the player would see with it.
    static std::vector<Element> shownElements();
    /// Whether a Text or Image is among shownElements().
    static bool isShown(const Component* textOrImage);
    /// The texts of shownElements(), without mark-up.
    static std::vector<std::string> shownTexts();
};

/// A text. Mark-up "<Color=Green>", "<Color=Red>" … "</Color>" colours parts of it.
class Text : public Component {
public:
    enum class Alignment { Left, Center, Right };
    std::string text;
    float fontSize = 0.04f; // line height in local units (UI plane: fraction of the screen height)
    Color color = Color::white();
    /// How the lines are aligned within the text block.
    Alignment alignment = Alignment::Center;
    /// Which point of the text block sits at the object's position.
    UI::Anchor anchor = UI::Anchor::MiddleCenter;
    bool billboard = false; // turned towards the main camera (world labels)
    /// Content fields: text, fontSize, color, alignment, anchor, billboard.
    void visitFields(FieldVisitor& v) override;
    /// The size of the text block in local units: lines × fontSize high, and the longest line
    /// (without mark-up) at an average character width wide.
    Vector2 estimatedSize() const;
};

/// A picture (a sprite, or a plain colour when none), optionally filled in part (progress bars).
class Image : public Component {
public:
    enum class FillMethod { None, Horizontal, Vertical, Radial };
    const Sprite* sprite = nullptr;
    Color color = Color::white();
    Vector2 size{0.1f, 0.1f}; // local units
    /// Which point of the picture sits at the object's position.
    UI::Anchor anchor = UI::Anchor::MiddleCenter;
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1;
    bool billboard = false;
    int sortingOrder = 0;
    /// Content fields: sprite, color, size, anchor, fillMethod, fillAmount, billboard, sortingOrder.
    void visitFields(FieldVisitor& v) override;
};

/// A value between minValue and maxValue shown by the fill image it refers to.
class Slider : public Component {
public:
    float minValue = 0;
    float maxValue = 1;
    Ref<Image> fillRect;
    /// Binds "value" too (the starting value).
    void visitFields(FieldVisitor& v) override;
    /// Shows the starting value on the fill image.
    void awake() override;
    float value() const { return _value; }
    /// Clamped to [minValue, maxValue]; the fill image's fillAmount follows.
    void setValue(float v);

private:
    float _value = 1;
};

/// A one-line text entry. Headless runs and tests type into it with setText.
class InputField : public Component {
public:
    int characterLimit = 0; // 0: none
    Ref<Text> textComponent;
    void visitFields(FieldVisitor& v) override;
    const std::string& text() const { return _text; }
    /// Cuts to characterLimit (in characters, not bytes) and calls onValueChanged.
    void setText(const std::string& t);
    /// Opens the on-screen keyboard (windowed: text input starts). One field has focus at a time.
    void activateInputField();
    /// Ends the entry and calls onEndEdit.
    void deactivateInputField();
    bool isFocused() const { return _focused; }
    void onDisable() override;
    /// The field that has focus (null when none); the windowed backend types into it.
    static InputField* focused();
    std::function<void(const std::string&)> onValueChanged;
    std::function<void(const std::string&)> onEndEdit;

private:
    std::string _text;
    bool _focused = false;
};

/// A horizontal strip of items moved by dragging; normalized position 0 (left) … 1 (right).
class ScrollRect : public Component {
public:
    Ref<Transform> content;
    float viewWidth = 1;
    float contentWidth = 1;
    void visitFields(FieldVisitor& v) override;
    float horizontalNormalizedPosition() const { return _position; }
    /// Clamped to [0, 1]; the content's local x goes from 0 (left end shown) to
    /// −(contentWidth − viewWidth) (right end shown).
    void setHorizontalNormalizedPosition(float p);
    /// Moves the content by a drag of `deltaX` local units (positive: content to the right).
    void drag(float deltaX);

private:
    float _position = 0;
};

/// The immediate-mode overlay drawn during onGUI (frame rate, on-screen log, damage flash).
/// Calls made outside onGUI, or headless, are recorded and ignored. Positions are pixels from the
/// top left of the screen (Screen::width() × Screen::height()).
class GUI {
public:
    /// A text at a screen position (pixels from the top left), with colour mark-up; its colour is
    /// multiplied by the tint color().
    static void label(const Vector2& topLeft, const std::string& text, const Color& color = Color::white());
    /// The same with `point` being where the text block's `anchor` lies (UpperRight: the block's
    /// top right corner is at `point`).
    static void label(const Vector2& point, const std::string& text, const Color& color, UI::Anchor anchor);
    /// A rectangle over the screen, in pixels from the top left.
    static void rect(const Vector2& topLeft, const Vector2& size, const Color& color);
    /// A picture stretched over a rectangle (pixels from the top left), tinted by color(). A null
    /// sprite draws a plain rectangle of the tint.
    static void drawTexture(const Vector2& topLeft, const Vector2& size, const Sprite* texture);
    /// The same over the whole screen (a hit flash).
    static void drawTextureFullScreen(const Sprite* texture);
    /// The tint of the pictures and labels drawn after it. White at the start of every frame.
    static Color color();
    static void setColor(const Color& tint);
    struct Command {
        enum class Kind { Label, Rect, Texture } kind;
        /// Label: its anchor point; Rect and Texture: the top left corner.
        Vector2 position;
        Vector2 size;
        std::string text;
        /// Label: the text colour × tint; Texture: the tint; Rect: the colour.
        Color color;
        const Sprite* texture = nullptr;
        UI::Anchor anchor = UI::Anchor::UpperLeft;
    };
    /// The commands of the current frame (the windowed backend draws them, then clears them).
    /// Commands left over from an earlier frame are dropped on the first call of a new frame.
    static std::vector<Command>& frameCommands();
};

/// Splits "<Color=Red>x</Color>" mark-up into coloured runs.
struct TextRun {
    std::string text;
    Color color;
};
/// Tags nest and are case-blind; a colour is a name (red, green, blue, white, black, yellow,
/// cyan, magenta, grey, orange) or "#RRGGBB" / "#RRGGBBAA". A tag that is not one of these stays
/// as text; an unclosed tag colours the rest. Empty runs are dropped, neighbours of one colour joined.
std::vector<TextRun> parseColorMarkup(const std::string& text, const Color& base);
/// The text without its colour mark-up.
std::string stripColorMarkup(const std::string& text);

} // namespace iw

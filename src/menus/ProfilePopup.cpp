/*
 * Drives the nickname field and the flag strip from raw touches and writes the results to
 * PlayerModel. Enabling locks InputManager, fills the widgets from the profile, builds the strip
 * if it is empty and scrolls to the stored flag; disabling unlocks it again. Each frame update
 * passes the touches to touchesOnWidgets, which routes a new touch by the collider it hits and
 * follows one finger through the strip's ScrollDragScript. A finger that lifts after hardly moving
 * on a flag ends in flagOnClick. Nickname edits arrive through the field's callback and pass
 * cleanNickName before they are stored.
 */
#include "menus/ProfilePopup.h"

#include "controls/InputManager.h"
#include "data/PlayerModel.h"
#include "menus/MenuSounds.h"
#include "menus/ScrollDragScript.h"
#include "platform/fields.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/resources.h"

namespace iw {

namespace {

const char* const flagsFolder = "Flags";

/// The length of the UTF-8 sequence that starts with `lead`; 0 when it starts none.
int sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    // 0x80 to 0xBF are continuation bytes, and 0xC0 and 0xC1 could only start overlong forms of
    // ASCII, so none of them starts a sequence.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

/// The code point of a well-formed sequence at `at` of length n; −1 when it is not well formed.
long decode(const std::string& s, std::size_t at, int n) {
    if (at + n > s.size()) return -1;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    // The shift leaves just the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
    // 0x07 for four. For C3 A9 that gives 3, and the loop makes it (3 << 6) | 0x29 = 0xE9.
    long cp = n == 1 ? byte(at) : byte(at) & (0x7F >> n);
    for (int k = 1; k < n; ++k) {
        if ((byte(at + k) & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (byte(at + k) & 0x3F);
    }
    // Indexed by n: a value below the entry was written with more bytes than it needs. E0 80 80
    // decodes to 0, under 0x800, and is rejected, as are surrogates.
    static const long smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < smallest[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    return cp;
}

bool isControl(long cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029; }

} // namespace

void ProfilePopup::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("nickInputField", nickInputField);
    v.field("selectedCountryName", selectedCountryName);
    v.field("scrollView", scrollView);
    v.field("flagItemExample", flagItemExample);
    v.field("centerPoint", centerPoint);
    v.field("flagItemWidth", flagItemWidth);
}

void ProfilePopup::onEnable() {
    if (InputManager* input = InputManager::instance.get()) input->isLocked = true;
    gameObject()->setActive(true);
    PlayerModel& profile = PlayerModel::instance();
    if (InputField* field = nickInputField.get()) {
        field->setText(profile.nickName());
        Ref<ProfilePopup> self(this);
        // The callback goes through a Ref and tests it, where a captured raw this could outlive
        // the popup.
        field->onEndEdit = [self](const std::string&) {
            if (ProfilePopup* popup = self.get()) popup->onChangeNickName();
        };
    }
    if (Text* t = selectedCountryName.get()) t->text = profile.flag();
    buildFlagList();
    const int count = static_cast<int>(flagButtons().size());
    int index = profile.flagIndex();
    // Needs the list built above. An empty list leaves the stored index alone; with 30 flags a
    // stored 70 becomes 0, because the default 50 does not fit either.
    if (count > 0 && (index < 0 || index >= count)) {
        Debug::log("profile: flag index " + std::to_string(index) + " is not in the list of " +
                   std::to_string(count) + ", using " + std::to_string(defaultFlagIndex));
        index = defaultFlagIndex < count ? defaultFlagIndex : 0;
        profile.setFlagIndex(index);
    }
    scrollTo(index);
}

void ProfilePopup::onDisable() {
    MenuSounds::play(MenuSounds::buttonClick2);
    if (InputField* field = nickInputField.get()) field->deactivateInputField();
    if (InputManager* input = InputManager::instance.get()) input->isLocked = false;
    // Forget the finger, so that a touch held while the popup closes is not followed when it opens
    // again.
    _dragFinger = -1;
    _pressedFlag.reset();
}

void ProfilePopup::update() { touchesOnWidgets(); }

void ProfilePopup::onClose() { gameObject()->setActive(false); }

void ProfilePopup::onChangeNickName() {
    InputField* field = nickInputField.get();
    if (!field) return;
    PlayerModel& profile = PlayerModel::instance();
    const std::string kept = cleanNickName(field->text());
    if (!kept.empty()) profile.setNickName(kept);
    // The field shows what was kept (or the old nickname when nothing was).
    if (field->text() != profile.nickName()) field->setText(profile.nickName());
}

void ProfilePopup::flagOnClick(const std::string& item, GameObject* btn) {
    MenuSounds::play(MenuSounds::buttonClick2);
    // The sibling index equals the list index because the strip's content holds the flag buttons
    // in list order. Without a button the first flag's index is used.
    const int i = btn ? btn->transform()->siblingIndex() : 0;
    // A glide still running would carry the strip away from the position set next.
    if (ScrollDragScript* d = drag()) d->stop();
    scrollTo(i);
    PlayerModel& profile = PlayerModel::instance();
    profile.setFlagIndex(i);
    profile.setFlag(item);
    if (Text* t = selectedCountryName.get()) t->text = item;
}

// Works in one pass over code points, not bytes, so sixteen characters may take up to 64 bytes. A
// space is only remembered and is written together with the next kept character, which trims the
// end and merges runs: "  Ann   Lee " becomes "Ann Lee".
std::string ProfilePopup::cleanNickName(const std::string& typed) {
    std::string out;
    int characters = 0;
    bool pendingSpace = false;
    for (std::size_t at = 0; at < typed.size();) {
        const int n = sequenceLength(static_cast<unsigned char>(typed[at]));
        const long cp = n ? decode(typed, at, n) : -1;
        if (cp < 0) {
            // Step one byte rather than n, so that a good character after a broken lead survives:
            // C3 41 still yields "A".
            ++at; // a broken byte is dropped
            continue;
        }
        const std::string piece = typed.substr(at, n);
        at += n;
        if (isControl(cp)) continue;
        if (cp == ' ') {
            // While nothing has been kept the space is forgotten, which trims the start.
            pendingSpace = !out.empty();
            continue;
        }
        // The waiting space counts too. With 15 characters kept, a space and a letter would make
        // 17, so the loop ends and no space is left hanging.
        const int needed = pendingSpace ? 2 : 1;
        if (characters + needed > maxNickLength) break;
        if (pendingSpace) out += ' ';
        out += piece;
        characters += needed;
        pendingSpace = false;
    }
    return out;
}

std::vector<GameObject*> ProfilePopup::flagButtons() const {
    std::vector<GameObject*> out;
    ScrollRect* view = scrollView.get();
    Transform* content = view ? view->content.get() : nullptr;
    if (!content) return out;
    for (Transform* child : content->children())
        out.push_back(child->gameObject());
    return out;
}

void ProfilePopup::buildFlagList() {
    ScrollRect* view = scrollView.get();
    Transform* content = view ? view->content.get() : nullptr;
    GameObject* example = flagItemExample.get();
    // Content that already has children is kept, so enabling the popup again does not add the
    // flags twice.
    if (!content || !example || content->childCount() > 0) return;
    const std::vector<const Sprite*> flags = Resources::loadAllSprites(flagsFolder);
    // The template is switched on only while it is copied and then gets its own state back.
    const bool exampleWasActive = example->activeSelf();
    example->setActive(true);
    for (std::size_t i = 0; i < flags.size(); ++i) {
        GameObject* item = Object::instantiate(example, Vector3(0.0f), Rotations::identity());
        if (!item) continue;
        item->transform()->setParent(content, false);
        // Positions are item centres: with a width of 0.16 the first sits at 0.08 and the second
        // at 0.24.
        item->transform()->setLocalPosition(Vector3(flagItemWidth * (static_cast<float>(i) + 0.5f), 0, 0));
        item->transform()->setLocalRotation(Rotations::identity());
        // touchesOnWidgets recognises a flag by this prefix and cuts it off to get the flag's name
        // back.
        item->setName(flagButtonPrefix + flags[i]->name);
        if (Image* image = item->getComponentInChildren<Image>(true)) image->sprite = flags[i];
    }
    example->setActive(exampleWasActive);
    view->contentWidth = flagItemWidth * static_cast<float>(flags.size());
}

void ProfilePopup::scrollTo(int index) {
    // The step per flag is a constant and does not follow the list's length; index 50 gives about
    // 0.27.
    if (ScrollRect* view = scrollView.get())
        view->setHorizontalNormalizedPosition(static_cast<float>(index) * scrollPerFlag);
}

ScrollDragScript* ProfilePopup::drag() const {
    ScrollRect* view = scrollView.get();
    return view ? view->gameObject()->getComponent<ScrollDragScript>() : nullptr;
}

GameObject* ProfilePopup::hitAt(const Vector2& screen, Vector3& uiPoint) const {
    Camera* camera = InputManager::uiCamera.get();
    if (!camera) return nullptr;
    // Written before the ray is cast, so the caller has the point even when nothing is hit;
    // without a camera it stays untouched.
    uiPoint = camera->screenToWorldPoint(Vector3(screen, 0.0f));
    const Ray ray = camera->screenPointToRay(screen);
    RaycastHit hit;
    if (!Physics::raycast(ray.origin, ray.direction, hit, InputManager::rayLength,
                          LayerMask::getMask({"UI"})))
        return nullptr;
    Collider* collider = hit.collider.get();
    return collider ? collider->gameObject() : nullptr;
}

void ProfilePopup::touchesOnWidgets() {
    ScrollDragScript* strip = drag();
    for (const Touch& touch : Input::touches()) {
        Vector3 at;
        if (touch.phase == Touch::Phase::Began) {
            GameObject* hit = hitAt(touch.position, at);
            // A touch that hits no collider is ignored here and leaves the text field focused.
            if (!hit) continue;
            const std::string& name = hit->name();
            InputField* field = nickInputField.get();
            if (field && hit == field->gameObject()) {
                field->activateInputField();
                continue;
            }
            if (field && field->isFocused()) field->deactivateInputField();
            if (name == closeButton) {
                onClose();
                // The popup is now inactive, so the remaining touches of this frame are dropped.
                return;
            }
            const bool onFlag = name.rfind(flagButtonPrefix, 0) == 0;
            const bool onStrip = scrollView && hit == scrollView->gameObject();
            // Only one finger drags at a time; a second one on the strip is ignored until the
            // first lifts.
            if ((onFlag || onStrip) && strip && _dragFinger < 0) {
                _dragFinger = touch.fingerId;
                // A drag begun on the strip's background remembers no flag, so lifting it selects
                // nothing.
                _pressedFlag = onFlag ? hit : nullptr;
                strip->beginDrag(at.x);
            }
        } else if (touch.fingerId == _dragFinger && strip) {
            Camera* camera = InputManager::uiCamera.get();
            if (!camera) continue;
            // No ray is cast while dragging, so the finger may leave the strip and still move it.
            at = camera->screenToWorldPoint(Vector3(touch.position, 0.0f));
            const bool lifted = touch.phase == Touch::Phase::Ended || touch.phase == Touch::Phase::Canceled;
            if (!lifted) {
                strip->dragTo(at.x);
                continue;
            }
            strip->endDrag();
            _dragFinger = -1;
            GameObject* flag = _pressedFlag.get();
            _pressedFlag.reset();
            // A cancelled touch never selects. The distance adds up in both directions: 0.015
            // right and 0.015 back make 0.03, which is over tapSlop and no tap.
            if (flag && touch.phase == Touch::Phase::Ended && strip->travelled() < tapSlop)
                flagOnClick(flag->name().substr(std::string(flagButtonPrefix).size()), flag);
        }
    }
}

} // namespace iw

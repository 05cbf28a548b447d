#pragma once
// Field binding: each component names its designer-set fields once, in visitFields, and one
// visitor serves content loading, copying and dumping.
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/engine.h"

namespace iw {

class Sprite;
class Curve;
class AudioClip;

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    virtual void visit(const char* name, bool& v) = 0;
    virtual void visit(const char* name, int& v) = 0;
    virtual void visit(const char* name, float& v) = 0;
    virtual void visit(const char* name, std::string& v) = 0;
    virtual void visit(const char* name, Vector2& v) = 0;
    virtual void visit(const char* name, Vector3& v) = 0;
    /// Content writes rotations as Euler angles in degrees [x, y, z].
    virtual void visit(const char* name, Quaternion& v) = 0;
    virtual void visit(const char* name, Color& v) = 0;
    /// References to objects of the same file, by path from the file's root ("Hull/Turret").
    virtual void visit(const char* name, Ref<GameObject>& v) = 0;
    virtual void visit(const char* name, Ref<Transform>& v) = 0;
    /// A component on a referenced object: `accepts` tells whether a candidate has the field's type.
    virtual void visitComponent(const char* name, const std::function<bool(Component*)>& accepts,
                                const std::function<Component*()>& get,
                                const std::function<void(Component*)>& set) = 0;
    /// Curves: an array of keys [time, value] or [time, value, inTangent, outTangent].
    virtual void visit(const char* name, Curve& v) = 0;
    /// Templates and sprites by resource path.
    virtual void visit(const char* name, const Template*& v) = 0;
    virtual void visit(const char* name, const Sprite*& v) = 0;
    /// Sound clips by name (AudioClip::load): "explosion". A name without a clip is logged with the
    /// file and path, and the field keeps its value.
    virtual void visit(const char* name, const AudioClip*& v) = 0;

    /// Nested records: false when the record is absent (reading) — then it is skipped.
    virtual bool beginRecord(const char* name) = 0;
    virtual void endRecord() = 0;
    /// Arrays: on reading, `count` is set to the content's length; on writing it gives the length.
    virtual bool beginArray(const char* name, std::size_t& count) = 0;
    /// Elements are visited with a null name between beginElement and endElement.
    virtual void beginElement(std::size_t index) = 0;
    virtual void endElement() = 0;
    virtual void endArray() = 0;

    /// One call per field, whatever its type.
    template <class T> void field(const char* name, T& value);
};

namespace detail {
template <class T> concept HasVisitFields = requires(T& t, FieldVisitor& v) { t.visitFields(v); };
template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type {};
template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type { using Type = T; };
} // namespace detail

template <class T> void FieldVisitor::field(const char* name, T& value) {
    if constexpr (std::is_enum_v<T>) {
        int v = static_cast<int>(value);
        visit(name, v);
        value = static_cast<T>(v);
    } else if constexpr (detail::IsVector<T>::value) {
        std::size_t n = value.size();
        if (!beginArray(name, n)) return;
        value.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            beginElement(i);
            field(nullptr, value[i]);
            endElement();
        }
        endArray();
    } else if constexpr (detail::IsRef<T>::value) {
        using U = typename detail::IsRef<T>::Type;
        if constexpr (std::is_same_v<U, GameObject> || std::is_same_v<U, Transform>) {
            visit(name, value);
        } else {
            static_assert(std::is_base_of_v<Component, U>, "Ref fields name objects, transforms or components");
            visitComponent(
                name, [](Component* c) { return dynamic_cast<U*>(c) != nullptr; },
                [&value]() -> Component* { return value.get(); },
                [&value](Component* c) { value = Ref<U>(dynamic_cast<U*>(c)); });
        }
    } else if constexpr (detail::HasVisitFields<T>) {
        if (!beginRecord(name)) return;
        value.visitFields(*this);
        endRecord();
    } else {
        visit(name, value);
    }
}

} // namespace iw

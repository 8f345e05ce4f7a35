#pragma once
// Position, rotation and scale of a GameObject, and its place in the hierarchy.
// The world matrix is cached; moving a transform marks its subtree dirty (a dirty node's
// descendants are always dirty too, so repeated moves cost O(1)).

#include "engine/core/math.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject* owner) : owner(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner; }

    Vector3 localPosition() const { return lp; }
    void SetLocalPosition(const Vector3& p);
    Quaternion localRotation() const { return lr; }
    void SetLocalRotation(const Quaternion& q);
    Vector3 localScale() const { return ls; }
    void SetLocalScale(const Vector3& s);
    void SetLocalScale(float s) { SetLocalScale(Vector3(s)); }
    Vector3 localEulerAngles() const { return math::ToEuler(lr); }
    void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(math::Euler(e)); }
    void SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q);

    Vector3 position() const;
    void SetPosition(const Vector3& p);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& q);
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
    Vector3 eulerAngles() const { return math::ToEuler(rotation()); }
    void SetEulerAngles(const Vector3& e) { SetRotation(math::Euler(e)); }
    // World scale, ignoring the skew of rotated, non-uniformly scaled parents.
    Vector3 lossyScale() const;

    const Matrix4& localToWorldMatrix() const;
    Matrix4 worldToLocalMatrix() const;

    Vector3 forward() const { return rotation() * math::Forward; }
    Vector3 right() const { return rotation() * math::Right; }
    Vector3 up() const { return rotation() * math::Up; }
    void SetForward(const Vector3& f) { SetRotation(math::LookRotation(f)); }

    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const { return glm::inverse(rotation()) * d; }
    Vector3 TransformVector(const Vector3& v) const;

    void Translate(const Vector3& d) { SetPosition(position() + d); }
    void Rotate(const Vector3& eulerDegrees);  // about local axes
    void LookAt(const Vector3& worldPoint, const Vector3& up = math::Up);

    Transform* parent() const { return parentT; }
    // Keeps the world pose when worldPositionStays; activation follows the new parent.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    Transform* root();
    int childCount() const { return static_cast<int>(children.size()); }
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    // Child by name, or by a path of names separated by '/'. Inactive children are found too.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* other) const;  // true for itself too
    const std::vector<Transform*>& Children() const { return children; }

    // Bumped whenever the world pose of this transform may have changed.
    uint64_t version() const { return ver; }

private:
    friend class GameObject;
    friend class World;
    void MarkDirty();

    GameObject* owner;
    Transform* parentT = nullptr;
    std::vector<Transform*> children;
    Vector3 lp{0.0f};
    Quaternion lr{1, 0, 0, 0};
    Vector3 ls{1.0f};
    mutable Matrix4 world{1.0f};
    mutable bool dirty = true;
    uint64_t ver = 1;
};

}  // namespace engine

/*
 * Stores local poses and derives world poses from them through the parent chain. Setters change
 * local values and mark the subtree dirty; localToWorldMatrix rebuilds a dirty matrix on demand,
 * ancestors first. The world setters convert into the parent's space and end in the local setters,
 * which do the marking. SetParent also keeps the child lists and the world's root list in step.
 */
#include "engine/core/transform.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"

#include <algorithm>

namespace engine {
namespace {
uint64_t versionCounter = 1;
}

void Transform::MarkDirty() {
    if (dirty) return;  // descendants of a dirty node are dirty already
    dirty = true;
    ver = ++versionCounter;
    for (Transform* c : children) c->MarkDirty();
}

void Transform::SetLocalPosition(const Vector3& p) {
    lp = p;
    MarkDirty();
    // MarkDirty returns before its own bump when the node is already dirty, so this one gives each
    // change a new version.
    ver = ++versionCounter;
}

void Transform::SetLocalRotation(const Quaternion& q) {
    lr = q;
    MarkDirty();
    ver = ++versionCounter;
}

void Transform::SetLocalScale(const Vector3& s) {
    ls = s;
    MarkDirty();
    ver = ++versionCounter;
}

void Transform::SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q) {
    lp = p;
    lr = q;
    MarkDirty();
    ver = ++versionCounter;
}

const Matrix4& Transform::localToWorldMatrix() const {
    if (dirty) {
        Matrix4 local = math::TRS(lp, lr, ls);
        // The recursion cleans the parent first, so a clean node does not end up under a dirty
        // one, which the early return in MarkDirty relies on.
        world = parentT ? parentT->localToWorldMatrix() * local : local;
        dirty = false;
    }
    return world;
}

Matrix4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vector3 Transform::position() const {
    if (!parentT) return lp;
    return Vector3(localToWorldMatrix()[3]);
}

void Transform::SetPosition(const Vector3& p) { SetLocalPosition(parentT ? parentT->InverseTransformPoint(p) : p); }

Quaternion Transform::rotation() const { return parentT ? parentT->rotation() * lr : lr; }

void Transform::SetRotation(const Quaternion& q) {
    // World rotation is parent * local, so local is inverse(parent) * world; normalizing removes
    // the rounding error in its length.
    SetLocalRotation(parentT ? glm::normalize(glm::inverse(parentT->rotation()) * q) : q);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    if (parentT)
        SetLocalPositionAndRotation(parentT->InverseTransformPoint(p), glm::normalize(glm::inverse(parentT->rotation()) * q));
    else
        SetLocalPositionAndRotation(p, q);
}

Vector3 Transform::lossyScale() const { return parentT ? parentT->lossyScale() * ls : ls; }

// w = 1 applies the translation; TransformVector passes 0 to leave it out.
Vector3 Transform::TransformPoint(const Vector3& p) const { return Vector3(localToWorldMatrix() * Vector4(p, 1.0f)); }

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    return Vector3(glm::inverse(localToWorldMatrix()) * Vector4(p, 1.0f));
}

Vector3 Transform::TransformVector(const Vector3& v) const { return Vector3(localToWorldMatrix() * Vector4(v, 0.0f)); }

void Transform::Rotate(const Vector3& eulerDegrees) { SetLocalRotation(glm::normalize(lr * math::Euler(eulerDegrees))); }

void Transform::LookAt(const Vector3& worldPoint, const Vector3& up) {
    Vector3 d = worldPoint - position();
    // A target at the same position gives no direction, so the rotation stays.
    if (math::SqrMagnitude(d) > math::Epsilon) SetRotation(math::LookRotation(d, up));
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parentT) return;
    for (Transform* t = newParent; t; t = t->parentT)
        if (t == this) return;  // would make a cycle
    Vector3 wp;
    Quaternion wr;
    Vector3 ws;
    // Read before relinking, while the old parent still defines the world pose.
    if (worldPositionStays) {
        wp = position();
        wr = rotation();
        ws = lossyScale();
    }
    World& w = owner->world();
    if (parentT) {
        auto& sib = parentT->children;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    } else {
        w.RemoveRoot(owner);
    }
    parentT = newParent;
    if (parentT)
        parentT->children.push_back(this);
    else
        w.AddRoot(owner);
    // Cleared so that MarkDirty does not return early and this node gets a new version even if it
    // was dirty.
    dirty = false;
    MarkDirty();
    if (worldPositionStays) {
        Vector3 ps = parentT ? parentT->lossyScale() : Vector3(1.0f);
        // Dividing by the new parent's scale keeps the world scale: 6 under a parent of 2 becomes
        // 3. An axis where the parent is 0 cannot be divided and takes the world value.
        Vector3 s(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z);
        ls = s;
        SetPositionAndRotation(wp, wr);
    }
    owner->RecomputeActivation();
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parentT) t = t->parentT;
    return t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= static_cast<int>(children.size())) return nullptr;
    return children[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    const std::vector<Transform*>* sib = nullptr;
    if (parentT) {
        sib = &parentT->children;
        auto it = std::find(sib->begin(), sib->end(), this);
        return static_cast<int>(it - sib->begin());
    }
    const auto& roots = owner->world().roots();
    auto it = std::find(roots.begin(), roots.end(), owner);
    return static_cast<int>(it - roots.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parentT) return;
    auto& sib = parentT->children;
    // The index counts positions after this removal: in A, B, C, moving A to 2 leaves B, C and
    // inserts A at the end.
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    // The size is one too many once this child is taken out; the clamp brings it back to the end.
    if (parentT) SetSiblingIndex(static_cast<int>(parentT->children.size()));
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        // Takes one name per pass: "Arm/../Leg" goes down to Arm, back up, then to Leg. Empty
        // parts and "." are skipped, and an empty path returns this transform. Among children of
        // equal name the first wins.
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            cur = cur->parentT;
            if (!cur) return nullptr;
            continue;
        }
        const Transform* next = nullptr;
        for (Transform* c : cur->children)
            if (c->owner->name == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parentT)
        if (t == other) return true;
    return false;
}

}  // namespace engine

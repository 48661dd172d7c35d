#pragma once
/// Placement of a scene object: local position / rotation / scale relative to its parent, world
/// values derived on demand (cached until something above changes). Owned by its GameObject.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : _owner(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return _owner; }

    // Hierarchy
    Transform* parent() const { return _parent; }
    /// Re-parents (null = scene root). keepWorld keeps the world placement, else the local one.
    void setParent(Transform* parent, bool keepWorld = true);
    int childCount() const { return static_cast<int>(_children.size()); }
    Transform* child(int index) const;
    const std::vector<Transform*>& children() const { return _children; }
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling();
    /// A direct child by name, or a path "a/b/c"; null when missing.
    Transform* find(const std::string& path) const;
    bool isChildOf(const Transform* ancestor) const;

    // Local
    Vec3 localPosition() const { return _localPosition; }
    void setLocalPosition(const Vec3& p);
    Quat localRotation() const { return _localRotation; }
    void setLocalRotation(const Quat& q);
    Vec3 localEulerAngles() const { return toEulerDegrees(_localRotation); }
    void setLocalEulerAngles(const Vec3& degrees) { setLocalRotation(eulerDegrees(degrees)); }
    Vec3 localScale() const { return _localScale; }
    void setLocalScale(const Vec3& s);

    // World
    Vec3 position() const;
    void setPosition(const Vec3& p);
    Quat rotation() const;
    void setRotation(const Quat& q);
    Vec3 eulerAngles() const { return toEulerDegrees(rotation()); }
    void setEulerAngles(const Vec3& degrees) { setRotation(eulerDegrees(degrees)); }
    /// World scale ignoring shear (product of the scales up the hierarchy, rotation-free).
    Vec3 lossyScale() const;
    void setPositionAndRotation(const Vec3& p, const Quat& q);

    const Mat4& localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
    Vec3 transformPoint(const Vec3& p) const;
    Vec3 inverseTransformPoint(const Vec3& p) const;
    Vec3 transformDirection(const Vec3& d) const { return rotation() * d; }
    Vec3 inverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }
    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

    /// Rotates by `degrees` about the world axis through world point `point`.
    void rotateAround(const Vec3& point, const Vec3& axis, float degrees);
    /// Rotates by Euler degrees in local space (worldSpace: about world axes).
    void rotate(const Vec3& eulerDegrees, bool worldSpace = false);
    void translate(const Vec3& delta) { setPosition(position() + delta); }
    void lookAt(const Vec3& target, const Vec3& up = Vec3(0, 1, 0));

    /// Increases whenever this transform's world placement may have changed (for caches such as
    /// static colliders and renderers).
    std::uint64_t version() const { return _version; }

private:
    friend class GameObject;
    friend class Scene;
    void markDirty();
    void detach();

    GameObject& _owner;
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    Vec3 _localPosition{0};
    Quat _localRotation{1, 0, 0, 0};
    Vec3 _localScale{1};
    mutable Mat4 _world{1};
    mutable bool _dirty = true;
    std::uint64_t _version = 1;
};

}  // namespace engine

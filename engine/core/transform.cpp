/*
 * Keeps the transform tree and turns local placement into world placement. Setters store local
 * values and call markDirty, which flags the whole subtree; localToWorldMatrix later rebuilds a
 * flagged matrix from its parent's and caches it. World setters first convert into the parent's
 * space. rotation and lossyScale bypass the matrix cache and walk up the parents instead.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace engine {

void Transform::markDirty() {
    _dirty = true;
    ++_version;
    // The walk does not stop at children that are already dirty, since their versions must rise
    // with this change too.
    for (Transform* c : _children) c->markDirty();
}

void Transform::detach() {
    if (!_parent) return;
    auto& siblings = _parent->_children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    _parent = nullptr;
}

void Transform::setParent(Transform* parent, bool keepWorld) {
    if (parent == _parent) return;
    ENGINE_ASSERT(parent != this && (!parent || !parent->isChildOf(this)));
    // World values and the active state are read before the links change, as afterwards they would
    // be computed through the new parent.
    const Vec3 wp = position();
    const Quat wr = rotation();
    const Vec3 ws = lossyScale();
    const bool wasActive = _owner.activeInHierarchy();
    if (_parent)
        detach();
    else
        _owner.scene().removeRoot(&_owner);
    _parent = parent;
    if (parent)
        parent->_children.push_back(this);
    else
        _owner.scene().addRoot(&_owner);
    if (keepWorld) {
        const Quat pr = parent ? parent->rotation() : Quat(1, 0, 0, 0);
        const Vec3 ps = parent ? parent->lossyScale() : Vec3(1);
        _localPosition = parent ? parent->inverseTransformPoint(wp) : wp;
        _localRotation = glm::normalize(glm::inverse(pr) * wr);
        // Dividing by the parent's world scale undoes it: world 6 under a parent of 2 gives local
        // 3. A parent axis of 0 cannot be undone, so the local scale there becomes 0.
        _localScale = Vec3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0,
                           ps.z != 0 ? ws.z / ps.z : 0);
    }
    markDirty();
    _owner.hierarchyActivationChanged(wasActive);
}

Transform* Transform::child(int index) const {
    return index >= 0 && index < childCount() ? _children[index] : nullptr;
}

int Transform::siblingIndex() const {
    if (!_parent) return _owner.rootIndex();
    const auto& s = _parent->_children;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::setSiblingIndex(int index) {
    if (!_parent) return;
    auto& s = _parent->_children;
    s.erase(std::find(s.begin(), s.end(), this));
    // The range is taken after the erase: with three children, index 3 is clamped to 2, which is
    // the last place.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

void Transform::setAsLastSibling() {
    if (_parent) setSiblingIndex(_parent->childCount());
}

Transform* Transform::find(const std::string& path) const {
    const auto slash = path.find('/');
    const std::string head = path.substr(0, slash);
    for (Transform* c : _children) {
        if (c->_owner.name == head) {
            if (slash == std::string::npos) return c;
            // A failed match does not end the search, so of two children named a, the second can
            // still supply a/b.
            if (Transform* found = c->find(path.substr(slash + 1))) return found;
        }
    }
    return nullptr;
}

bool Transform::isChildOf(const Transform* ancestor) const {
    // The walk starts at this transform, so a transform counts as its own child.
    for (const Transform* t = this; t; t = t->_parent)
        if (t == ancestor) return true;
    return false;
}

void Transform::setLocalPosition(const Vec3& p) {
    _localPosition = p;
    markDirty();
}

void Transform::setLocalRotation(const Quat& q) {
    _localRotation = glm::normalize(q);
    markDirty();
}

void Transform::setLocalScale(const Vec3& s) {
    _localScale = s;
    markDirty();
}

const Mat4& Transform::localToWorldMatrix() const {
    if (_dirty) {
        Mat4 local = glm::translate(Mat4(1), _localPosition) * glm::mat4_cast(_localRotation) *
                     glm::scale(Mat4(1), _localScale);
        _world = _parent ? _parent->localToWorldMatrix() * local : local;
        _dirty = false;
    }
    return _world;
}

Vec3 Transform::position() const {
    return Vec3(localToWorldMatrix()[3]);
}

void Transform::setPosition(const Vec3& p) {
    setLocalPosition(_parent ? _parent->inverseTransformPoint(p) : p);
}

Quat Transform::rotation() const {
    Quat q = _localRotation;
    // Each ancestor multiplies from the left, so the local rotation applies first and the root's
    // last.
    for (const Transform* t = _parent; t; t = t->_parent) q = t->_localRotation * q;
    return q;
}

void Transform::setRotation(const Quat& q) {
    setLocalRotation(_parent ? glm::inverse(_parent->rotation()) * q : q);
}

void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
    // Both values are stored before the single markDirty, so the subtree is walked once and the
    // version rises by one.
    _localPosition = _parent ? _parent->inverseTransformPoint(p) : p;
    _localRotation = glm::normalize(_parent ? glm::inverse(_parent->rotation()) * q : q);
    markDirty();
}

Vec3 Transform::lossyScale() const {
    Vec3 s = _localScale;
    for (const Transform* t = _parent; t; t = t->_parent) s *= t->_localScale;
    return s;
}

Vec3 Transform::transformPoint(const Vec3& p) const {
    return Vec3(localToWorldMatrix() * Vec4(p, 1));
}

Vec3 Transform::inverseTransformPoint(const Vec3& p) const {
    return Vec3(glm::inverse(localToWorldMatrix()) * Vec4(p, 1));
}

void Transform::rotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    if (glm::length(axis) == 0) return;
    const Quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    setPositionAndRotation(point + q * (position() - point), q * rotation());
}

void Transform::rotate(const Vec3& degrees, bool worldSpace) {
    const Quat q = eulerDegrees(degrees);
    // Multiplied on the left, the new turn is about world axes; on the right, it is about the
    // transform's own axes.
    if (worldSpace)
        setRotation(q * rotation());
    else
        setLocalRotation(_localRotation * q);
}

void Transform::lookAt(const Vec3& target, const Vec3& up) {
    const Vec3 dir = target - position();
    // Too short a direction would not normalize reliably, so the rotation is left unchanged.
    if (glm::length(dir) < 1e-6f) return;
    setRotation(glm::quatLookAtLH(glm::normalize(dir), up));
}

}  // namespace engine

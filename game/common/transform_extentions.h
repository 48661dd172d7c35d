#pragma once
/// Puts a transform back to unit scale at its parent's origin; rotation is left as it is.
namespace engine {
class Transform;
class GameObject;
}  // namespace engine

class Velmora_TransformExtentions {
public:
    static void ResetTransform(engine::Transform& transform);
    /// Acts on the object's transform; a null object is ignored with a log line.
    static void ResetTransform(engine::GameObject* object);
};

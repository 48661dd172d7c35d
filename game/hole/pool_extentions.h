#pragma once
/// Hands a pooled object back to its pool; users schedule it as a delayed call once the effect
/// is over.
namespace engine {
class GameObject;
}

class Velmora_PoolExtentions {
public:
    /// Moves obj out of sight (999, 999, 999) at scale 0, then parks it through its Velmora_Drop.
    /// A null object or one that was not pooled is left alone with a log line.
    static void returnPool(engine::GameObject* obj);
};

#pragma once
/// Creates the objects of every pool in its scene.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/single.h"
#include "engine/core/template.h"

namespace engine {
class GameObject;
}
class Velmora_Drop;
class Velmora_Pool;

class Velmora_PoolController : public engine::Component {
public:
    static inline engine::Single<Velmora_PoolController> instance;
    /// Created empty; pools are owned by the components that use them and are not listed here.
    std::vector<Velmora_Pool*> pools;

    /// One new pooled object: built from t at the root, unit scale, at (99999, 99999, 99999),
    /// named with "_pooled" appended, carrying a Velmora_Drop.
    Velmora_Drop* getNew(const engine::Template& t);
    /// Destroys a scene object (at the end of the frame).
    void destroy(engine::GameObject* obj);

protected:
    void awake() override;
    void onDestroy() override;
};

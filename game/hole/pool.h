#pragma once
/// A bounded pool of effect objects, created lazily from one template through the scene's
/// Velmora_PoolController, at most `max` of them; the last object returned is handed out first.
/// Owned by the component that uses it, which must outlive the scene's pooled objects or let
/// the pool go first (it then unhooks its objects). Not copyable: drops point back at it.
#include <vector>

#include "engine/core/object.h"
#include "engine/core/template.h"

class Velmora_Drop;

class Velmora_Pool {
public:
    /// The idle objects; the top (back) is handed out next.
    std::vector<engine::Ref<Velmora_Drop>> objects;
    /// Objects created so far; never decreases.
    int count = 0;
    /// The most objects this pool may create; 0 until the owner sets it.
    int max = 0;
    /// What each new object is built from ("template" is a C++ keyword).
    engine::Template objectTemplate;

    explicit Velmora_Pool(engine::Template t);
    ~Velmora_Pool();
    Velmora_Pool(const Velmora_Pool&) = delete;
    Velmora_Pool& operator=(const Velmora_Pool&) = delete;

    /// An idle object, or a new one while fewer than max exist; null when all are handed out
    /// (or the scene has no pool controller). The caller places it and returns it later.
    Velmora_Drop* get();

private:
    friend class Velmora_Drop;
    void push(Velmora_Drop* drop);
    std::vector<engine::Ref<Velmora_Drop>> _created;
};

#pragma once
/// The bonus levels' sparkles: each burst shows one to three pooled sparkles (at most 1500 exist)
/// at random in a square of half-width `range` around this object; each goes back to its pool
/// one second later.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/template.h"

class Velmora_Pool;

class Velmora_Sparkler : public engine::Component {
public:
    static constexpr int PoolSize = 1500;
    static constexpr float SparkleTime = 1.0f;

    // Set in the scene. The template's first child carries the particle effect.
    engine::Template sparkleTemplate;
    float range = 1;

    std::unique_ptr<Velmora_Pool> velmoraPool;

    Velmora_Sparkler();
    ~Velmora_Sparkler() override;

    /// One burst; returns how many sparkles it showed (fewer when the pool is exhausted).
    int sparkle();

protected:
    void start() override;
};

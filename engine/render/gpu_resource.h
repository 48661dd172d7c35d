#pragma once
/// The renderer's copy of an asset (buffers, textures) hung on the asset itself, so that it goes
/// when the asset goes. Opaque outside the renderer; created and used on the main thread.
#include <cstdint>
#include <memory>

namespace engine {

class GpuResource {
public:
    virtual ~GpuResource() = default;
};

/// The slot an asset keeps for its GPU copy: the copy and the asset version it was made from.
struct GpuSlot {
    std::unique_ptr<GpuResource> resource;
    std::uint64_t version = 0;
};

}  // namespace engine

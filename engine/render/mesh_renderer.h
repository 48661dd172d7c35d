#pragma once
/// Draws a mesh with a shared material at its object's transform. Renderers that share a mesh and
/// a material are drawn together in one instanced call. Active and enabled ones are drawn.
#include <memory>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine {

class MeshRenderer : public Component {
public:
    MeshRenderer() = default;
    MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material)
        : mesh(std::move(mesh)), material(std::move(material)) {}
    ~MeshRenderer() override;

    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
    bool castShadows = true;
    bool receiveShadows = true;

    /// The enabled renderers of every scene, in no particular order (for the renderer).
    static const std::vector<MeshRenderer*>& all();
    int& registryIndex() { return _registryIndex; }

protected:
    void onEnable() override;
    void onDisable() override;

private:
    int _registryIndex = -1;
};

}  // namespace engine

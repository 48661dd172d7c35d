/*
 * Shares the shader texts with the code that compiles them; they carry no #version line, so that
 * has to be put first, before any variant defines.
 */
#pragma once
/// GLSL ES 3.00 sources of the renderer's programs.
namespace engine::gl::shaders {

extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kUpscaleVertex;
extern const char* const kUpscaleFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace engine::gl::shaders

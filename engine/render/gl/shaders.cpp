#include "engine/render/gl/shaders.h"

namespace engine::gl::shaders {

// Scene meshes, instanced: attributes 3..6 carry the model matrix of each instance, 7 its
// material's colour (materials that differ only in colour share a draw). The normal
// is taken through the inverse transpose of a rotation-and-scale matrix, which for M = R S is
// M S^-2: divide by the squared column lengths, then apply M. Compiled in variants (LIT,
// SHADOWS, CUTOUT, TEXTURED defined or not) so that no fragment pays for what it does not use.
const char* const kMeshVertex = R"(
precision highp float;
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aColor;
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform vec4 uUvTransform;
out vec3 vNormal;
out vec2 vUv;
out vec3 vShadow;
out vec4 vColor;
void main() {
    vColor = aColor;
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
#ifdef LIT
    vec3 inv = vec3(dot(aModel0.xyz, aModel0.xyz), dot(aModel1.xyz, aModel1.xyz), dot(aModel2.xyz, aModel2.xyz));
    vNormal = mat3(model) * (aNormal / max(inv, vec3(1e-12)));
#else
    vNormal = vec3(0.0, 1.0, 0.0);
#endif
#ifdef TEXTURED
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
#else
    vUv = vec2(0.0);
#endif
#ifdef SHADOWS
    vShadow = (uShadowMatrix * world).xyz;
#else
    vShadow = vec3(0.0);
#endif
    gl_Position = uViewProj * world;
}
)";

// Flat, bright shading: ambient plus one directional light, attenuated on receivers by a
// shadow map: one comparison, or with SOFT four blended bilinearly over the softness width.
const char* const kMeshFragment = R"(
precision highp float;
precision highp sampler2DShadow;
in vec3 vNormal;
in vec2 vUv;
in vec3 vShadow;
in vec4 vColor;
uniform sampler2D uMainTex;
uniform sampler2DShadow uShadowMap;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uCutoff;
uniform float uShadowStrength;
uniform vec2 uShadowOffset;
uniform float uShadowBias;
uniform vec4 uFold;  // the interface's dims over the world: rgb * w + xyz
out vec4 fragColor;
float shadowTerm() {
    vec3 p = vShadow;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float z = p.z - uShadowBias;
#ifdef SOFT
    // Four taps on a grid of the softness's spacing around the point, blended by where the
    // point lies between them: the edge ramps smoothly over that width in any direction (a
    // fixed pattern of taps gives a few hard steps, which read as dithering).
    vec2 o = uShadowOffset;
    vec2 g = p.xy / o - 0.5;
    vec2 cell = floor(g);
    vec2 f = g - cell;
    vec2 c = (cell + 0.5) * o;
    float s00 = texture(uShadowMap, vec3(c, z));
    float s10 = texture(uShadowMap, vec3(c + vec2(o.x, 0.0), z));
    float s01 = texture(uShadowMap, vec3(c + vec2(0.0, o.y), z));
    float s11 = texture(uShadowMap, vec3(c + o, z));
    return mix(mix(s00, s10, f.x), mix(s01, s11, f.x), f.y);
#else
    return texture(uShadowMap, vec3(p.xy, z));
#endif
}
void main() {
#ifdef TEXTURED
    vec4 albedo = texture(uMainTex, vUv) * vColor;
#else
    vec4 albedo = vColor;
#endif
#ifdef CUTOUT
    if (albedo.a < uCutoff) discard;
#endif
    vec3 rgb = albedo.rgb;
#ifdef LIT
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float direct = max(dot(n, uToLight), 0.0);
#ifdef SHADOWS
    if (direct > 0.0) direct *= mix(1.0, shadowTerm(), uShadowStrength);
#endif
    rgb *= uAmbient + uLightColor * direct;
#endif
    // Folded as the target would have stored it: clamped first.
    fragColor = vec4(clamp(rgb, 0.0, 1.0) * uFold.w + uFold.xyz, albedo.a);
#ifdef COUNT
    fragColor = vec4(1.0 / 255.0);  // a counting renderer adds one per fragment
#endif
}
)";

const char* const kShadowVertex = R"(
precision highp float;
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uViewProj;
uniform vec4 uUvTransform;
out vec2 vUv;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
    gl_Position = uViewProj * (model * vec4(aPosition, 1.0));
}
)";

const char* const kShadowFragment = R"(
precision mediump float;
in vec2 vUv;
uniform sampler2D uMainTex;
uniform float uCutoff;
uniform float uAlpha;
#ifdef COUNT
out vec4 fragColor;
#endif
void main() {
#ifdef CUTOUT
    if (texture(uMainTex, vUv).a * uAlpha < uCutoff) discard;
#endif
#ifdef COUNT
    fragColor = vec4(1.0 / 255.0);  // a counting renderer adds one per fragment
#endif
}
)";

// Camera-facing quads; per instance: position and size, colour, rotation and a horizontal
// squash (confetti flutter).
const char* const kParticleVertex = R"(
precision highp float;
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aPositionSize;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aSpin;
uniform mat4 uViewProj;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vUv;
out vec4 vColor;
void main() {
    float c = cos(aSpin.x), s = sin(aSpin.x);
    vec2 q = vec2(aCorner.x * aSpin.y, aCorner.y);
    vec2 r = vec2(c * q.x - s * q.y, s * q.x + c * q.y);
    vec3 world = aPositionSize.xyz + (uCameraRight * r.x + uCameraUp * r.y) * aPositionSize.w;
    vUv = aCorner + 0.5;
    vColor = aColor;
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

const char* const kParticleFragment = R"(
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform vec4 uTint;
uniform vec4 uFold;  // the interface's dims (additive particles: the factor only)
out vec4 fragColor;
void main() {
    vec4 c = texture(uTex, vUv) * vColor * uTint;
#ifndef COUNT  // a discarded fragment was shaded all the same
    if (c.a < 0.004) discard;
#endif
    fragColor = vec4(clamp(c.rgb, 0.0, 1.0) * uFold.w + uFold.xyz, c.a);
#ifdef COUNT
    fragColor = vec4(1.0 / 255.0);  // a counting renderer adds one per fragment
#endif
}
)";

// Screen rectangles, each a quad of two triangles in normalized device coordinates: the 3D pass
// stretched over the screen around the opaque panels, sampled bilinearly, and the panels' cover
// of the 3D target's depth (z -1: nearer than anything). Mesa 22.3's llvmpipe takes its general
// path here whatever the formats: at 1080 x 2340 on two cores a bilinear stretch costs 12-15 ms,
// a nearest one 7-9 ms and even a 1:1 BGRA copy 11 ms, against 2 ms for a plain-colour quad.
const char* const kUpscaleVertex = R"(
precision highp float;
layout(location = 0) in vec3 aPosition;
out vec2 vUv;
void main() {
    vUv = aPosition.xy * 0.5 + 0.5;
    gl_Position = vec4(aPosition, 1.0);
}
)";

const char* const kUpscaleFragment = R"(
precision mediump float;
in vec2 vUv;
uniform sampler2D uScene;
out vec4 fragColor;
void main() {
    fragColor = texture(uScene, vUv);
#ifdef COUNT
    fragColor = vec4(1.0 / 255.0);  // a counting renderer adds one per fragment
#endif
}
)";

// The interface: one vertex layout, one small program per UiPass (shape, texture, glyph and
// icon atlases), so that no fragment pays for another kind's work.
const char* const kUiVertex = R"(
precision highp float;
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec4 aShape;
layout(location = 5) in float aWeight;
uniform vec2 uCanvasSize;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec4 vShape;
out float vWeight;
void main() {
    vUv = aUv;
    vColor = aColor;
    vLocal = aLocal;
    vShape = aShape;
    vWeight = aWeight;
    gl_Position = vec4(aPosition / uCanvasSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Defines: SHAPE (rounded box, circle, ring mask), TEXTURE (times the element's texture),
// DISTANCE (a distance-field atlas: glyphs and icons, edge at 0.5 less the weight).
const char* const kUiFragment = R"(
precision highp float;
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec4 vShape;
in float vWeight;
uniform sampler2D uTex;
out vec4 fragColor;
float roundBox(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
    vec4 c = vColor;
#ifdef DISTANCE
    float d = texture(uTex, vUv).r;
    float edge = 0.5 - vWeight;
    float w = max(fwidth(d) * 0.7, 1e-3);
    c.a *= smoothstep(edge - w, edge + w, d);
#endif
#ifdef TEXTURE
    c *= texture(uTex, vUv);
#endif
#ifdef SHAPE
    if (vShape.z > 0.0 || vShape.w > 0.0) {
        float s = roundBox(vLocal, vShape.xy, vShape.z);
        if (vShape.w > 0.0) s = abs(s + vShape.w * 0.5) - vShape.w * 0.5;
        c.a *= clamp(0.5 - s / max(fwidth(s), 1e-4), 0.0, 1.0);
    }
#endif
#ifndef COUNT  // a discarded fragment was shaded all the same
    if (c.a < 0.002) discard;
#endif
    fragColor = c;
#ifdef COUNT
    fragColor = vec4(1.0 / 255.0);  // a counting renderer adds one per fragment
#endif
}
)";

}  // namespace engine::gl::shaders

/*
 * Small helpers for transforms, object sizes, numbers, text, colours and a timed image fill. The
 * axis setters share one read-change-write routine driven by a pair of member pointers. The text
 * parsers work on views into the caller's string and throw std::invalid_argument on malformed
 * input, while an unknown layer name is only logged. The fill is a coroutine that advances once
 * per frame.
 */
#include "game/common/extension_methods.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/image.h"
#include "game/common/layers.h"

namespace {

constexpr std::string_view kSpace = " \t\n\r\f\v";

// The result points into the caller's text and must not outlive it. Blank text gives an empty
// view.
std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

// The usual game-engine float equality: relative for large values, a few ulps near zero.
bool approximately(float a, float b) {
    // The comparison is strict, so the small floor on the right is what lets two zeros count as
    // equal.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)),
                                       std::numeric_limits<float>::denorm_min() * 8);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct NamedColor {
    std::string_view name;
    std::uint8_t r, g, b;
};
// As in HTML, "lime" is the full green and "green" the half one. The array size has to grow with
// the list.
constexpr std::array<NamedColor, 22> kNamedColors{{
    {"red", 255, 0, 0},       {"cyan", 0, 255, 255},        {"blue", 0, 0, 255},
    {"darkblue", 0, 0, 160},  {"lightblue", 173, 216, 230}, {"purple", 128, 0, 128},
    {"yellow", 255, 255, 0},  {"lime", 0, 255, 0},          {"fuchsia", 255, 0, 255},
    {"white", 255, 255, 255}, {"silver", 192, 192, 192},    {"grey", 128, 128, 128},
    {"black", 0, 0, 0},       {"orange", 255, 165, 0},      {"brown", 165, 42, 42},
    {"maroon", 128, 0, 0},    {"green", 0, 128, 0},         {"olive", 128, 128, 0},
    {"navy", 0, 0, 128},      {"teal", 0, 128, 128},        {"aqua", 0, 255, 255},
    {"magenta", 255, 0, 255},
}};

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    // The size test must come first, because std::equal reads as many characters from b as a has.
    // The casts matter because std::tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// HTML-style colour text: "#" and 3, 4, 6 or 8 hex digits (one digit stands for two), or a name.
std::optional<engine::Color> parseHtmlColor(std::string_view s) {
    if (s.empty()) return std::nullopt;
    if (s.front() != '#') {
        for (const auto& named : kNamedColors)
            if (equalsIgnoreCase(named.name, s))
                return engine::Color(named.r / 255.0f, named.g / 255.0f, named.b / 255.0f, 1.0f);
        return std::nullopt;
    }
    const std::string_view digits = s.substr(1);
    const std::size_t n = digits.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
    const bool shortForm = n < 6;
    // Alpha starts opaque and is overwritten only by the forms with 4 or 8 digits.
    std::array<int, 4> channel{0, 0, 0, 255};
    for (std::size_t i = 0; i < (shortForm ? n : n / 2); ++i) {
        if (shortForm) {
            const int d = hexValue(digits[i]);
            if (d < 0) return std::nullopt;
            // Times 17 doubles the digit, as 0x8 * 17 = 0x88, so "#f80" reads as 255, 136, 0.
            channel[i] = d * 17;
        } else {
            const int hi = hexValue(digits[2 * i]);
            const int lo = hexValue(digits[2 * i + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            channel[i] = hi * 16 + lo;
        }
    }
    return engine::Color(channel[0] / 255.0f, channel[1] / 255.0f, channel[2] / 255.0f,
                         channel[3] / 255.0f);
}

std::string stringError(std::string_view s, std::string_view crashInfo) {
    return fmt::format("Invalid conversion: string (\"{}\") to int ({})", s, crashInfo);
}

// from_chars takes no leading "+"; the usual number parsers do.
std::string_view withoutPlus(std::string_view s) {
    // A second sign keeps the plus in place, so "+-5" is still refused by from_chars instead of
    // passing as -5.
    if (s.size() > 1 && s.front() == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
    return s;
}

// A vector of the transform that the axis setters change one component of.
struct TransformVector {
    engine::Vec3 (engine::Transform::*get)() const;
    void (engine::Transform::*set)(const engine::Vec3&);
};
constexpr TransformVector kPosition{&engine::Transform::position, &engine::Transform::setPosition};
constexpr TransformVector kLocalPosition{&engine::Transform::localPosition,
                                         &engine::Transform::setLocalPosition};
constexpr TransformVector kLocalScale{&engine::Transform::localScale,
                                      &engine::Transform::setLocalScale};

void setAxis(const TransformVector& vector, engine::Transform& t, int axis, float v) {
    // The transform is read and set as a whole vector, so the other two components are written
    // back as they were read. axis is 0, 1 or 2 for x, y, z.
    engine::Vec3 value = (t.*vector.get)();
    value[axis] = v;
    (t.*vector.set)(value);
}

}  // namespace

void ExtensionMethods::AddPositionX(engine::Transform& t, float v) {
    SetPositionX(t, t.position().x + v);
}
void ExtensionMethods::AddPositionY(engine::Transform& t, float v) {
    SetPositionY(t, t.position().y + v);
}
void ExtensionMethods::AddPositionZ(engine::Transform& t, float v) {
    SetPositionZ(t, t.position().z + v);
}

void ExtensionMethods::SetPositionX(engine::Transform& t, float v) {
    setAxis(kPosition, t, 0, v);
}
void ExtensionMethods::SetPositionY(engine::Transform& t, float v) {
    setAxis(kPosition, t, 1, v);
}
void ExtensionMethods::SetPositionZ(engine::Transform& t, float v) {
    setAxis(kPosition, t, 2, v);
}
void ExtensionMethods::SetLocalPositionX(engine::Transform& t, float v) {
    setAxis(kLocalPosition, t, 0, v);
}
void ExtensionMethods::SetLocalPositionY(engine::Transform& t, float v) {
    setAxis(kLocalPosition, t, 1, v);
}
void ExtensionMethods::SetLocalPositionZ(engine::Transform& t, float v) {
    setAxis(kLocalPosition, t, 2, v);
}
void ExtensionMethods::SetLocalScaleX(engine::Transform& t, float v) {
    setAxis(kLocalScale, t, 0, v);
}
void ExtensionMethods::SetLocalScaleY(engine::Transform& t, float v) {
    setAxis(kLocalScale, t, 1, v);
}
void ExtensionMethods::SetLocalScaleZ(engine::Transform& t, float v) {
    setAxis(kLocalScale, t, 2, v);
}

void ExtensionMethods::SetLayer(engine::GameObject& object, std::string_view layer) {
    const auto number = velmoraLayerFromName(layer);
    if (!number) {
        engine::Log::warning(fmt::format("SetLayer: no layer is named \"{}\"; '{}' keeps layer {}",
                                         layer, object.name, object.layer()));
        return;
    }
    object.setLayer(*number);
}

// The first source found decides: renderer, then collider, then the bare transform. A renderer
// without a mesh answers zero and does not fall through to the collider.
engine::Vec3 ExtensionMethods::Size(const engine::GameObject& object) {
    const engine::Transform& t = object.transform();
    if (const auto* renderer = object.getComponent<engine::MeshRenderer>()) {
        if (!renderer->mesh) return engine::Vec3(0);
        // The world box around the eight corners of the mesh's own box.
        const engine::MeshBounds& local = renderer->mesh->bounds();
        // Starting inverted lets the first corner replace both limits.
        engine::Vec3 lo(std::numeric_limits<float>::max()),
            hi(std::numeric_limits<float>::lowest());
        // Bits 0, 1 and 2 of the corner number choose max over min for x, y and z; corner 5 is max
        // x, min y, max z. All eight are needed because under rotation any of them can be the
        // outermost.
        for (int corner = 0; corner < 8; ++corner) {
            const engine::Vec3 p(corner & 1 ? local.max.x : local.min.x,
                                 corner & 2 ? local.max.y : local.min.y,
                                 corner & 4 ? local.max.z : local.min.z);
            const engine::Vec3 w = t.transformPoint(p);
            lo = glm::min(lo, w);
            hi = glm::max(hi, w);
        }
        return hi - lo;
    }
    if (const auto* collider = object.getComponent<engine::Collider>())
        return collider->bounds().size();
    // Subtracting the transformed origin cancels the position and leaves the unit diagonal as the
    // transform scales and turns it.
    return t.transformPoint(engine::Vec3(1)) - t.transformPoint(engine::Vec3(0));
}

engine::Vec3 ExtensionMethods::Size(const engine::Component& component) {
    return Size(component.gameObject());
}

bool ExtensionMethods::IsBetween(float value, float min, float max) {
    // Both ends belong to the range, with the tolerance of approximately: 10.000001 still passes a
    // max of 10. NaN fails.
    return (value > min || approximately(value, min)) && (value < max || approximately(value, max));
}

int ExtensionMethods::ToPowerOf(int input, int power) {
    // Squaring gives the same wrapped product as power multiplications, in log(power) steps.
    std::uint32_t result = 1;
    // Unsigned arithmetic makes overflow wrap, where signed overflow would be undefined.
    std::uint32_t base = static_cast<std::uint32_t>(input);
    // Each set bit of the exponent multiplies in the matching square. For 3 to the power 5 (binary
    // 101), result goes 3, 3, 243 while base goes 3, 9, 81. A zero or negative power skips the
    // loop and gives 1.
    for (std::uint32_t e = power > 0 ? static_cast<std::uint32_t>(power) : 0; e != 0; e >>= 1) {
        if (e & 1u) result *= base;
        base *= base;
    }
    return static_cast<int>(result);
}

std::vector<std::string> ExtensionMethods::TrimSplit(std::string_view s, char separator) {
    std::vector<std::string> pieces;
    s = trimmed(s);
    for (;;) {
        // Empty pieces are kept, so columns hold their positions: " a, ,b " gives "a", "", "b",
        // and empty text gives one empty piece. At the last piece find returns npos, and substr
        // then takes the whole rest.
        const auto at = s.find(separator);
        pieces.emplace_back(trimmed(s.substr(0, at)));
        if (at == std::string_view::npos) break;
        s.remove_prefix(at + 1);
    }
    return pieces;
}

std::string ExtensionMethods::UppercaseFirstLetter(std::string s) {
    // Only the first byte is changed, so this suits letters that take a single byte.
    if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}

engine::Color ExtensionMethods::WithAlpha(engine::Color color, float alpha) {
    color.a = alpha;
    return color;
}

engine::Color ExtensionMethods::ToColor(std::string_view s) {
    if (auto c = parseHtmlColor(s)) return *c;
    // The second try accepts hex digits without their "#": "ff8000" is no colour name, but
    // "#ff8000" parses.
    if (auto c = parseHtmlColor("#" + std::string(s))) return *c;
    throw std::invalid_argument(fmt::format("Invalid conversion: string (\"{}\") to color", s));
}

float ExtensionMethods::ToFloat(std::string_view s, std::string_view crashInfo) {
    // Only truly empty text means 0. Text of blanks alone is trimmed to nothing below and throws.
    if (s.empty()) return 0.0f;
    const std::string_view text = withoutPlus(trimmed(s));
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing must use up the whole text, so "1.5x" throws instead of yielding 1.5.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw std::invalid_argument(stringError(s, crashInfo));
    return value;
}

int ExtensionMethods::ToInt(std::string_view s, std::string_view crashInfo) {
    // Same rules as ToFloat. A fraction such as "1.5" throws because parsing stops at the point,
    // and 2147483648 throws as out of range.
    if (s.empty()) return 0;
    const std::string_view text = withoutPlus(trimmed(s));
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw std::invalid_argument(stringError(s, crashInfo));
    return value;
}

int ExtensionMethods::ToInt(char c, std::string_view crashInfo) {
    // Gives the digit's value, not its character code: '7' becomes 7.
    if (c < '0' || c > '9')
        throw std::invalid_argument(
            fmt::format("Invalid conversion: char ('{}') to int ({})", c, crashInfo));
    return c - '0';
}

// The image is held by Ref and taken by value, since the coroutine keeps its parameters across
// frames while the image may go away in between.
engine::Routine ExtensionMethods::fillRateRoutine(engine::Ref<engine::Image> image,
                                                  float initialFill, float finalFill, float time) {
    // Also refuses NaN, which would otherwise never end the loop.
    if (!(time >= std::numeric_limits<float>::denorm_min()))
        throw std::invalid_argument(fmt::format("Invalid time value: {}", time));
    initialFill = std::clamp(initialFill, 0.0f, 1.0f);
    finalFill = std::clamp(finalFill, 0.0f, 1.0f);
    float elapsed = 0;
    const float delta = finalFill - initialFill;
    // The time scale in force now stretches or shrinks the whole fill.
    time *= engine::Time::timeScale();
    // With a time scale of 0 the scaled time is 0: the loop never runs, the division is never
    // reached and the image keeps its fill.
    while (elapsed < time) {
        // Time advances before the fill is written, so the first write already shows progress.
        // From 0.2 to 0.8 over 2 seconds, an elapsed 0.5 gives 0.2 + 0.5 * 0.6 / 2 = 0.35.
        elapsed += engine::Time::deltaTime();
        // The reference is asked again each frame. Without an image the routine still runs out its
        // time, so its length does not change for whoever waits on it.
        if (engine::Image* target = image.get())
            target->fillAmount = initialFill + elapsed * delta / time;
        co_await engine::endOfFrame();
    }
}

#include "game/core/level.h"

#include <fmt/format.h>

#include <charconv>
#include <optional>

#include "engine/core/charconv_compat.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/rigidbody.h"
#include "game/common/layers.h"
#include "game/common/object_color.h"
#include "game/core/brick.h"
#include "game/core/coin.h"
#include "game/themes/colored_object.h"

namespace {

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = s.find(sep, start);
        out.push_back(s.substr(start, at - start));
        if (at == std::string::npos) return out;
        start = at + 1;
    }
}

// A decimal number with '.' as the point, surrounding blanks allowed; none when not a number.
std::optional<float> number(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    if (first == std::string::npos) return std::nullopt;
    float v = 0;
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    if (*begin == '+') ++begin;
    auto [p, ec] = engine::fromChars(begin, end, v);
    if (ec != std::errc() || p != end) return std::nullopt;
    return v;
}

std::optional<engine::Vec3> triple(const std::string& field) {
    const auto parts = split(field, '@');
    if (parts.size() != 3) return std::nullopt;
    const auto x = number(parts[0]), y = number(parts[1]), z = number(parts[2]);
    if (!x || !y || !z) return std::nullopt;
    return engine::Vec3(*x, *y, *z);
}

std::string trimmed(const std::string& s) {
    const std::size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

void makeKinematic(engine::GameObject& object) {
    if (auto* body = object.getComponent<engine::Rigidbody>()) {
        body->setConstraints(engine::RigidbodyConstraints::None);
        body->setKinematic(true);
    }
}

void setSlot(engine::GameObject& object, Velmora_ObjectColor slot) {
    if (auto* colored = object.getComponent<Velmora_ColoredObject>()) colored->color = slot;
}

}  // namespace

int Velmora_Level::GetShapeIndex(const std::string& s) {
    if (s == "B") return 0;
    if (s == "S") return 1;
    if (s == "C") return 2;
    if (s == "P") return 3;
    if (s == "X") return 4;
    return 0;
}

void Velmora_Level::GenerateLevelWithCSV(const std::string& levelData) {
    _saveBricks.clear();
    _killBricks.clear();
    _coins.clear();
    auto rows = split(levelData, ';');
    rows.pop_back();  // a final row without its ';' (or the text after the last ';') is not a row
    float lowest = 999;
    float lowestHeight = 0;
    const std::string& levelName = sourceName.empty() ? gameObject().name : sourceName;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::string& row = rows[r];
        if (trimmed(row).empty()) continue;  // blank lines between rows
        const auto fields = split(row, ',');
        std::optional<engine::Vec3> scale, position;
        std::optional<float> angle;
        if (fields.size() >= 5) {
            scale = triple(fields[1]);
            position = triple(fields[2]);
            angle = number(fields[3]);
        }
        if (fields.size() < 5 || !scale || !position || !angle) {
            engine::Log::warning(fmt::format("level '{}': row {} '{}' skipped: it needs SHAPE,sx@sy@sz,x@y@z,angle,kind",
                                             levelName, r + 1, trimmed(row)));
            continue;
        }
        const int shape = GetShapeIndex(trimmed(fields[0]));
        const std::string kind = trimmed(fields[4]);
        // A coin row is built from the coin template when the scene gives one: no shape letter
        // names it, and a plain shape has no coin part to swallow.
        const bool coin = kind == "2" && coinTemplate;
        const engine::Template* made = coin ? &coinTemplate
                                            : shape < static_cast<int>(shapes.size()) ? &shapes[shape] : nullptr;
        if (!made || !*made) {
            engine::Log::warning(fmt::format("level '{}': row {} skipped: no template for shape {}", levelName, r + 1, shape));
            continue;
        }
        engine::GameObject* object = scene().instantiate(*made, &transform());
        object->transform().setLocalPosition(*position);
        if (shape != 4) {
            object->transform().setRotation(engine::eulerDegrees({0, *angle, 0}));
            object->transform().setLocalScale(*scale);
        }
        const float rel = object->transform().position().y - transform().position().y;
        if (rel < lowest) {
            lowest = rel;
            lowestHeight = object->transform().lossyScale().y;
        }
        object->setLayer(kind == "0" ? int(Velmora_Layers::KillBrick) : int(Velmora_Layers::SaveBrick));
        engine::GameObject* body = object;
        if (kind == "0" || kind == "1") {
            const bool kill = kind == "0";
            if (auto* brick = object->getComponent<Velmora_Brick>()) {
                brick->type = kill ? Velmora_ObjectType::Kill : Velmora_ObjectType::Save;
                (kill ? _killBricks : _saveBricks).push_back(brick);
            }
            setSlot(*object, kill ? Velmora_ObjectColor::KillColor : Velmora_ObjectColor::SaveColor);
        } else if (kind == "2") {
            if (auto* coin = object->getComponent<Velmora_Coin>()) _coins.push_back(coin);
            if (engine::Transform* first = object->transform().child(0)) {
                body = &first->gameObject();
                body->setLayer(int(Velmora_Layers::KillBrick));
                setSlot(*body, Velmora_ObjectColor::KillColor);
            }
        }
        makeKinematic(*body);
    }
    const engine::Vec3 p = transform().position();
    transform().setPosition({p.x, -lowest + 0.5f * lowestHeight, p.z});
}

void Velmora_Level::enableLevel() {
    gameObject().setActive(true);
    collectBricks();
}

void Velmora_Level::collectBricks() {
    _saveBricks.clear();
    _killBricks.clear();
    for (Velmora_Brick* brick : gameObject().getComponentsInChildren<Velmora_Brick>()) {
        if (brick->gameObject().layer() == int(Velmora_Layers::SaveBrick))
            _saveBricks.push_back(brick);
        else
            _killBricks.push_back(brick);
        if (auto* body = brick->gameObject().getComponent<engine::Rigidbody>()) body->wakeUp();
    }
    _totalKills = static_cast<int>(_killBricks.size());
    _totalSaves = static_cast<int>(_saveBricks.size());
}

void Velmora_Level::brickFallen(Velmora_Brick* b) {
    if (!b) return;
    scene().destroy(&b->gameObject());
    std::erase(_killBricks, engine::Ref<Velmora_Brick>(b));
}

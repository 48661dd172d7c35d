/*
 * Turns a level text into objects standing on a platform and keeps the lists of what is left to
 * swallow. One row filter serves both the builder and the objective check, so a row refused by one
 * is refused by the other. Building comes first and leaves the bodies kinematic; enabling the
 * level then sorts its bricks again by layer and fixes the totals. As kill bricks fall, their list
 * shrinks while the totals keep the starting counts.
 */
#include "game/core/level.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <optional>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/rigidbody.h"
#include "game/common/layers.h"
#include "game/common/object_color.h"
#include "game/core/brick.h"
#include "game/core/coin.h"
#include "game/core/level_space.h"
#include "game/themes/colored_object.h"

namespace {

// Empty pieces are kept: "a;b;" gives "a", "b" and "", and an empty text gives one empty piece, so
// the result always holds at least one. For the last piece `at` is npos, and substr cuts the
// oversized length at the end of the text.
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

// A finite decimal number with '.' as the point, surrounding blanks allowed; none otherwise (an
// object at "nan" or "inf" could never be swallowed, so the level could never be won).
std::optional<float> number(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    if (first == std::string::npos) return std::nullopt;
    float v = 0;
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    // from_chars takes a leading '-' but not a '+', so the plus is stepped over here.
    if (*begin == '+') ++begin;
    auto [p, ec] = std::from_chars(begin, end, v);
    // `p != end` refuses text with a tail, such as "1.5x", which from_chars alone would read as
    // 1.5.
    if (ec != std::errc() || p != end || !std::isfinite(v)) return std::nullopt;
    return v;
}

// "1@2@3" gives a vector; "1@2" has too few parts, and "1@2@" fails because its third part is
// blank.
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

// Gravity and contacts do not move a kinematic body, so the object keeps the place its row gave it
// while the flag is set.
void makeKinematic(engine::GameObject& object) {
    if (auto* body = object.getComponent<engine::Rigidbody>()) {
        body->setConstraints(engine::RigidbodyConstraints::None);
        body->setKinematic(true);
    }
}

void setSlot(engine::GameObject& object, Velmora_ObjectColor slot) {
    if (auto* colored = object.getComponent<Velmora_ColoredObject>()) colored->color = slot;
}

// One row after its checks: `shape` indexes the shape templates, `scale` and `position` are in the
// level's local units, `angle` is in degrees about y, and `kind` stays text.
struct Row {
    std::size_t number;  // from 1
    int shape;
    engine::Vec3 scale, position;
    float angle;
    std::string kind;
};

// The rows a level text builds, in order: malformed rows, Kill objects and coins off the
// platform (the hole could never reach them, so the level could never be cleared) and rows
// past the cap are left out. `skipped` hears why for each one left out.
template <typename Build, typename Skip>
void forEachRow(const std::string& levelData, Build&& build, Skip&& skipped) {
    auto rows = split(levelData, ';');
    rows.pop_back();  // a final row without its ';' (or the text after the last ';') is not a row
    int built = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::string& text = rows[r];
        if (trimmed(text).empty()) continue;  // blank lines between rows
        // Tested after the blank check, so blank lines following the last allowed row raise no
        // message. `built` counts rows handed to `build`, including one that then finds no
        // template.
        if (built == level_space::maxObjects) {
            skipped(fmt::format("row {} and the rest skipped: a level builds at most {} objects",
                                r + 1, level_space::maxObjects));
            return;
        }
        const auto fields = split(text, ',');
        std::optional<engine::Vec3> scale, position;
        std::optional<float> angle;
        if (fields.size() >= 5) {
            scale = triple(fields[1]);
            position = triple(fields[2]);
            angle = number(fields[3]);
        }
        if (fields.size() < 5 || !scale || !position || !angle) {
            skipped(fmt::format("row {} '{}' skipped: it needs SHAPE,sx@sy@sz,x@y@z,angle,kind",
                                r + 1, trimmed(text)));
            continue;
        }
        // The number counts blank pieces too, so it matches the row's place among the ';' in the
        // text.
        const Row row{.number = r + 1,
                      .shape = Velmora_Level::GetShapeIndex(trimmed(fields[0])),
                      .scale = *scale,
                      .position = *position,
                      .angle = *angle,
                      .kind = trimmed(fields[4])};
        const bool objective = row.kind == "0" || row.kind == "2";
        // Only the object's centre is tested, and the edge itself is allowed: x = 3.2 stays, x =
        // 3.3 is left out. Rows of other kinds may lie anywhere.
        if (objective && (std::abs(row.position.x) > level_space::halfWidth ||
                          std::abs(row.position.z) > level_space::halfLength)) {
            skipped(fmt::format("row {} skipped: its object at ({}, {}) lies off the platform",
                                r + 1, row.position.x, row.position.z));
            continue;
        }
        ++built;
        build(row);
    }
}

}  // namespace

// An unknown or empty shape falls back to index 0, the same as "B", so the row is still built.
int Velmora_Level::GetShapeIndex(const std::string& s) {
    if (s == "B") return 0;
    if (s == "S") return 1;
    if (s == "C") return 2;
    if (s == "P") return 3;
    if (s == "X") return 4;
    return 0;
}

bool Velmora_Level::HasObjective(const std::string& levelData) {
    bool found = false;
    forEachRow(
        levelData, [&](const Row& row) { found = found || row.kind == "0" || row.kind == "2"; },
        [](const std::string&) {});
    return found;
}

void Velmora_Level::GenerateLevelWithCSV(const std::string& levelData) {
    _saveBricks.clear();
    _killBricks.clear();
    _coins.clear();
    float lowest = 999;
    float lowestHeight = 0;
    const std::string& levelName = sourceName.empty() ? gameObject().name : sourceName;
    auto build = [&](const Row& row) {
        const std::string& kind = row.kind;
        // A coin row is built from the coin template when the scene gives one: no shape letter
        // names it, and a plain shape has no coin part to swallow.
        const bool coin = kind == "2" && coinTemplate;
        // The bounds test matters when the scene gives fewer templates than there are shape
        // letters: such a row is logged and left out, and the others are still built.
        const engine::Template* made = coin ? &coinTemplate
                                       : row.shape < static_cast<int>(shapes.size())
                                           ? &shapes[row.shape]
                                           : nullptr;
        if (!made || !*made) {
            engine::Log::warning(fmt::format("level '{}': row {} skipped: no template for shape {}",
                                             levelName, row.number, row.shape));
            return;
        }
        engine::GameObject* object = scene().instantiate(*made, &transform());
        object->transform().setLocalPosition(row.position);
        // Shape X keeps the rotation and scale of its template; the row's own values must still
        // parse but are not used.
        if (row.shape != 4) {
            object->transform().setRotation(engine::eulerDegrees({0, row.angle, 0}));
            object->transform().setLocalScale(row.scale);
        }
        // Both heights are world values, so the platform's height cancels out and the level's
        // scale is already included. Centres are compared, not undersides.
        const float rel = object->transform().position().y - transform().position().y;
        if (rel < lowest) {
            lowest = rel;
            lowestHeight = object->transform().lossyScale().y;
        }
        // The layer set here decides later which list a brick joins. A coin's root goes on the
        // save layer; its first child is moved to the kill layer below.
        object->setLayer(kind == "0" ? int(Velmora_Layers::KillBrick)
                                     : int(Velmora_Layers::SaveBrick));
        engine::GameObject* body = object;
        if (kind == "0" || kind == "1") {
            const bool kill = kind == "0";
            if (auto* brick = object->getComponent<Velmora_Brick>()) {
                brick->type = kill ? Velmora_ObjectType::Kill : Velmora_ObjectType::Save;
                (kill ? _killBricks : _saveBricks).push_back(brick);
            }
            setSlot(*object,
                    kill ? Velmora_ObjectColor::KillColor : Velmora_ObjectColor::SaveColor);
        } else if (kind == "2") {
            if (auto* c = object->getComponent<Velmora_Coin>()) _coins.push_back(c);
            if (engine::Transform* first = object->transform().child(0)) {
                body = &first->gameObject();
                body->setLayer(int(Velmora_Layers::KillBrick));
                setSlot(*body, Velmora_ObjectColor::KillColor);
            }
        }
        makeKinematic(*body);
    };
    forEachRow(levelData, build, [&](const std::string& why) {
        engine::Log::warning(fmt::format("level '{}': {}", levelName, why));
    });
    const engine::Vec3 p = transform().position();
    // Puts the underside of the lowest object at world height 0. With a level scale of 0.4, a cube
    // of scale 1 at y = 0 gives lowest 0 and height 0.4, so the level rises to 0.2.
    transform().setPosition({p.x, -lowest + 0.5f * lowestHeight, p.z});
}

void Velmora_Level::enableLevel() {
    gameObject().setActive(true);
    collectBricks();
}

// Sorts by layer, not by the brick's type: whatever is not on the save layer counts as a kill,
// including a coin's first child if it carries a brick. The coin list is left as the builder
// filled it.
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

// Only the kill list loses its entry; a fallen save brick keeps its weak reference in the save
// list, so that list's size does not drop.
void Velmora_Level::brickFallen(Velmora_Brick* b) {
    if (!b) return;
    scene().destroy(&b->gameObject());
    std::erase(_killBricks, engine::Ref<Velmora_Brick>(b));
}

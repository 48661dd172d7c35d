/*
 * Makes levels in two ways: generate looks a name up in the catalogue and runs a pattern family,
 * while fromPicture draws a bitmap. Both fill a Layout and end in finish, which formats the
 * objects as text, checks that text and counts the kinds. A level is therefore returned only when
 * its text has passed the checker; otherwise LevelRefused leaves with every problem in one
 * message.
 */
#include "tools/levelgen/level_generator.h"

#include "tools/levelgen/level_checker.h"
#include "tools/levelgen/level_text.h"
#include "tools/levelgen/save_weaver.h"

namespace levelgen {

GeneratedLevel LevelGenerator::generate(const std::string& name) const {
    const std::optional<LevelBrief> brief = LevelCatalogue::brief(name);
    if (!brief)
        throw std::invalid_argument("no level named \"" + name +
                                    "\" (levels are 1 to 200 and b1 to b19)");
    // The random state is local and made from the seed and the name, so draws made for one level
    // never carry over into the next.
    Rng rng = Rng::forLevel(_seed, name);
    Layout layout;
    const Region platform = Region::playable();
    familyInfo(brief->family).build(layout, platform, brief->pattern, rng);
    // Families weave in what Save objects they can; the rest are added around their work.
    const PatternBrief& pattern = brief->pattern;
    // Only the shortfall is woven in: a brief that asks for 5 with 2 already in the layout adds 3.
    // Bonus levels skip this.
    if (!brief->bonus && layout.saves() < pattern.saves) {
        SaveWeaver::weave(layout, platform, pattern.saves - layout.saves(), pattern.saveStyle, rng);
    }
    return finish(*brief, layout);
}

GeneratedLevel LevelGenerator::fromPicture(const std::string& name, const Bitmap& picture,
                                           float cell, float size, const std::string& source) {
    LevelBrief brief;
    brief.name = name;
    // The name alone decides which rules apply, since a drawing has no catalogue entry; the
    // brief's other fields keep their defaults.
    brief.bonus = LevelChecker::kindOfName(name) == LevelKind::bonus;
    Layout layout("picture \"" + source + "\"");
    drawBitmap(layout, picture, Region::playable(), cell, size, 'B');
    return finish(brief, layout);
}

GeneratedLevel LevelGenerator::finish(const LevelBrief& brief, const Layout& layout) {
    GeneratedLevel level;
    level.brief = brief;
    level.pattern = layout.pattern();
    level.text = LevelText::format(layout.objects());
    // The written text is what gets checked, rounding included.
    const std::vector<Problem> problems =
        LevelChecker::checkText(level.text, brief.bonus ? LevelKind::bonus : LevelKind::normal);
    if (!problems.empty()) {
        std::string message =
            "level " + brief.name + " (pattern " + layout.pattern() + ") refused:";
        for (const Problem& problem : problems) {
            message +=
                "\n  " +
                (problem.row > 0 ? "row " + std::to_string(problem.row) + ": " : std::string()) +
                problem.message;
        }
        throw LevelRefused(message);
    }
    for (const LevelObject& o : layout.objects()) {
        if (o.isKill()) {
            ++level.kills;
        } else if (o.isSave()) {
            ++level.saves;
        } else if (o.isCoin()) {
            ++level.coins;
        } else {
            ++level.obstacles;
        }
    }
    return level;
}

}  // namespace levelgen

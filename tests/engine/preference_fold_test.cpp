// What a run of changes does to a key, folded, against making them one by one.
#include "engine/prefs/preference_fold.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

using engine::PreferenceChange;
using engine::PreferenceFold;
using Kind = PreferenceChange::Kind;

// Each random run is folded once, with no starting value known, and the same fold is then asked
// about nine starting values. Plain sums would not pass: from INT_MAX - 3, adding 5 stops at
// INT_MAX and adding -5 then gives INT_MAX - 5, not INT_MAX - 3.
TEST(PreferenceFold, GivesWhatTheChangesMakeOneByOneFromAnyValue) {
    const std::optional<PreferenceFold::Value> befores[] = {
        std::nullopt, 0, 7, -7, INT_MAX, INT_MIN, INT_MAX - 3, std::string(), std::string("ab")};
    const int amounts[] = {0, 1, -1, 5, -5, 1000, INT_MAX, INT_MIN, INT_MAX - 1, INT_MIN + 1};
    // The seed is fixed and the engine's sequence is set by the standard, so the round number in a
    // failure message leads back to the same changes.
    std::mt19937 random(33);
    for (int round = 0; round < 4000; ++round) {
        PreferenceFold fold;
        std::vector<PreferenceChange> changes;
        // Lengths run from 1 to 12; an empty run would leave no last change to hand to the fold.
        const int length = 1 + static_cast<int>(random() % 12);
        for (int i = 0; i < length; ++i) {
            const int amount = amounts[random() % std::size(amounts)];
            // Mostly counters and progress, now and then a set, a deletion or a record.
            switch (random() % 10) {
                case 0:
                    changes.push_back({Kind::Set, "k", amount});
                    break;
                case 1:
                    changes.push_back({Kind::Set, "k", std::string("s")});
                    break;
                case 2:
                    changes.push_back({Kind::Delete, "k", 0});
                    break;
                case 3:
                    changes.push_back({Kind::Append, "k", std::string("x")});
                    break;
                case 4:
                case 5:
                case 6:
                    changes.push_back({Kind::Add, "k", amount});
                    break;
                // Draws 7, 8 and 9 land here, so Raise comes as often as Add.
                default:
                    changes.push_back({Kind::Raise, "k", amount});
                    break;
            }
            fold.apply(changes.back());
        }
        for (const auto& before : befores) {
            auto one = before;
            for (const PreferenceChange& c : changes) engine::applyTo(one, c);
            ASSERT_EQ(fold.on(before), one) << "round " << round;
        }
    }
}

#pragma once
/// The level catalogue: turns the stored level-order strings into tables of chains (each chain
/// a ','-separated list of level names) and the played record into the list of chains never
/// won. The tables are static and are rebuilt from the store whenever a catalogue is created,
/// that is with every game scene.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/single.h"

class Velmora_GameData : public engine::Component {
public:
    static inline engine::Single<Velmora_GameData> instance;
    static constexpr std::string_view PlayedData = "PlayedData";
    /// The level-order string and the bonus-order string read at creation.
    static inline std::string DATA;
    static inline std::string BONUSDATA;
    /// The piece of DATA before its first '|' (not a chain).
    static inline std::string FIRST;
    static inline std::vector<std::string> array;
    static inline std::vector<std::string> bonusArray;
    /// The chains of `array` that the played record does not contain, in catalogue order.
    static inline std::vector<std::string> nonPlayed;
    static constexpr std::string_view DataKey = "data-key";

    /// The normal chain for catalogue index `level`: in catalogue order while the stored progress
    /// is at most the catalogue's size, then the chains never won. -1 gives "1,2". Any other
    /// index wraps around the table, negative ones included.
    std::string getLevelData(int level) const;
    /// The bonus chain for `level`, wrapping; -1 gives "b1,b2".
    std::string getBonusLevelData(int level) const;
    /// Catalogue entry `level` (wrapping), without the played-record rule; -1 gives "1,2".
    std::string getRawData(int level) const;

    /// The index after `index` in a table of `size` entries: index + 1, except at the top of the
    /// int range, where it steps back to the same entry one lap lower, so that the chains keep
    /// coming in order and no arithmetic overflows.
    static int followingIndex(int index, std::size_t size);

    /// Appends "|" + level to the played record.
    static void AddLevel(const std::string& level);
    /// The played record: the chains won, each preceded by '|', in the order won.
    static std::string GetListString();

protected:
    void awake() override;
    void onDestroy() override;

private:
    static std::string GetData();
    static void SetData(const std::string& data);
};

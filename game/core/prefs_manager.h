#pragma once
/// Typed access to the progression keys of the preference store. A missing key reads as its
/// default; values are not validated.
#include <string>
#include <string_view>

class Velmora_PrefsManager {
public:
    /// 98 chains of two levels; the piece before the first '|' is not a chain.
    static constexpr std::string_view DefaultLevelOrder =
        "|1,2|3,4|5,6|7,8|9,10|11,12|13,14|15,16|17,18|19,20|21,22|23,24|25,26|88,28|29,30|31,32|"
        "33,34|35,36|37,38|"
        "39,40|41,42|43,44|45,46|47,48|49,50|52,53|54,55|56,57|58,59|60,61|62,63|64,65|33,45|70,71|"
        "72,73|74,75|"
        "76,77|78,79|80,81|82,83|84,85|86,87|88,89|14,91|92,93|94,95|96,97|181,23|100,101|102,103|"
        "104,105|106,107|"
        "108,109|110,111|112,113|114,115|116,117|118,119|120,121|122,123|124,125|126,127|128,129|"
        "130,131|132,133|"
        "134,135|136,137|178,139|140,141|142,143|144,145|146,147|148,149|150,151|152,153|154,155|"
        "156,157|158,159|"
        "160,161|162,163|164,165|166,167|168,169|170,171|172,173|174,175|176,177|178,179|180,181|"
        "182,183|184,185|"
        "186,75|188,189|190,191|192,193|194,195|196,197|198,199";
    /// Three bonus chains of three levels; every piece is a chain.
    static constexpr std::string_view DefaultBonusLevelOrder = "b1,b2,b3|b4,b5,b6|b7,b8,b9";

    /// "level": chains won or skipped so far, the highest LevelToOpen reached. Default 0.
    static int GetLevel();
    static void SetLevel(int level);
    /// Raises "level" to `level`; never lowers it.
    static void OnLevelEnd(int level);

    /// "bonus_level": the index of the next bonus chain. Default 0.
    static int GetBonusLevel();
    static void SetBonusLevel(int level);
    static void NextBonusLevel();

    /// "level_order", default DefaultLevelOrder.
    static std::string GetLevelOrder();
    static void SetLevelOrder(const std::string& order);
    /// "bonus_level_order", default DefaultBonusLevelOrder.
    static std::string GetBonusLevelOrder();
    static void SetBonusLevelOrder(const std::string& order);

    /// "ads": advertisements are on when the stored value is exactly 1. Default 1.
    static bool GetAdStatus();
    static void SetAdStatus(bool status);

    /// "rate", default 1, and "lastRateLevel", default 0: kept for the rate-us flow.
    static int getRateStatus();
    static void setRateStatus(int i);
    static int getLastRate();
    static void setLastRate(int lastRate);
};

#pragma once
/// Table sine and cosine: one division, one floor and one table read, no interpolation (the value
/// at the start of the slot that holds the angle). Main thread only.
#include <vector>

class Velmora_CheapMath {
public:
    /// Table slots for one full turn; Init must run again after a change.
    static inline int slices = 10000;
    static inline std::vector<float> sinArray;
    static inline std::vector<float> cosArray;
    /// Angle of one slot in radians; 0 until Init runs.
    static inline float step = 0;

    /// Builds step and both tables. Sin and Cos call it themselves when the tables are absent.
    static void Init();
    /// Radians. Negative angles and angles past a full turn wrap around the table.
    static float Sin(float angle);
    static float Cos(float angle);
    /// Linear remap of value from [inMin, inMax] onto [outMin, outMax], unclamped.
    static float Remap(float value, float inMin, float inMax, float outMin, float outMax);

private:
    static int slot(float angle);
};

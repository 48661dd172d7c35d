#include "game/common/cheap_math.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/log.h"

void Velmora_CheapMath::Init() {
    if (slices < 1) {
        engine::Log::warning(
            fmt::format("CheapMath: {} table slices is not a table; using 10000", slices));
        slices = 10000;
    }
    step = 6.2831855f / static_cast<float>(slices);
    sinArray.assign(static_cast<std::size_t>(slices), 0.0f);
    cosArray.assign(static_cast<std::size_t>(slices), 0.0f);
    for (int i = 0; i < slices - 1; ++i) {
        const float a = step * static_cast<float>(i);
        sinArray[i] = std::sin(a);
        cosArray[i] = std::cos(a);
    }
    // The last slot holds the values of a full turn, so the table closes exactly on (0, 1).
    sinArray[slices - 1] = 0.0f;
    cosArray[slices - 1] = 1.0f;
}

int Velmora_CheapMath::slot(float angle) {
    // Nothing in the game builds the tables up front, so the first caller does.
    if (sinArray.size() != static_cast<std::size_t>(slices) || step == 0.0f) Init();
    float q = std::floor(angle / step);
    if (q >= 0.0f && q < static_cast<float>(slices)) return static_cast<int>(q);
    if (!std::isfinite(q)) {
        engine::Log::warning(fmt::format("CheapMath: angle {} is not finite; using 0", angle));
        return 0;
    }
    // A negative slot would read before the table; wrapping keeps the functions periodic.
    q = std::fmod(q, static_cast<float>(slices));
    if (q < 0.0f) q += static_cast<float>(slices);
    const int i = static_cast<int>(q);
    return i < slices ? i : 0;
}

float Velmora_CheapMath::Sin(float angle) {
    return sinArray[slot(angle)];
}

float Velmora_CheapMath::Cos(float angle) {
    return cosArray[slot(angle)];
}

float Velmora_CheapMath::Remap(float value, float inMin, float inMax, float outMin, float outMax) {
    return (value - inMin) / (inMax - inMin) * (outMax - outMin) + outMin;
}

#pragma once
/// The admin menu's colour override switch: while on, the five stored custom colours replace the
/// theme's palette. Lives for the run.
#include <string>

class Velmora_AdminConfig {
public:
    static inline bool CustomColorOn = false;
    static inline std::string CustomColors;
};

#pragma once
/// Tells the player once per run, through the toast, that progress is not being saved ("Progress
/// can't be saved: storage is full"). The store says when writes start to be held in memory only;
/// a notice that comes while no toast is in the scene is shown by the next toast that appears.
#include <string>

#include "engine/prefs/preferences.h"

class Velmora_SaveNotice {
public:
    /// Listens to `store` for the rest of the run.
    static void watch(engine::PreferenceStore& store);
    /// The notice's text for why writes are not saved.
    static std::string text(engine::PreferenceStore::Trouble why);
    /// Called by the toast when it comes into a scene: shows a notice that had no toast to go to.
    static void toastReady();

private:
    static inline std::string _waiting;
    static inline bool _shown = false;
};

/*
 * Turns the store's first report of unsaved writes into a single toast. With a toast in the scene
 * the text goes out at once; otherwise it is parked in _waiting until toastReady collects it.
 */
#include "game/ui/save_notice.h"

#include "game/ui/toast.h"

void Velmora_SaveNotice::watch(engine::PreferenceStore& store) {
    _shown = false;
    _waiting.clear();
    store.setUnsavedListener([](engine::PreferenceStore::Trouble why) {
        // Latches even when the text is only parked, so a later report cannot replace it.
        if (std::exchange(_shown, true)) return;
        if (Velmora_Toast::Instance)
            Velmora_Toast::show(text(why));
        else
            _waiting = text(why);
    });
}

std::string Velmora_SaveNotice::text(engine::PreferenceStore::Trouble why) {
    return why == engine::PreferenceStore::Trouble::Full
               ? "Progress can't be saved: storage is full"
               : "Progress can't be saved right now";
}

void Velmora_SaveNotice::toastReady() {
    if (!_waiting.empty()) Velmora_Toast::show(std::exchange(_waiting, std::string()));
}

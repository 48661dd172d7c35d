#pragma once
/// The developer switch of the build, off unless the command line turns it on: the admin menu
/// shows itself under it (as Velmora_AdminMenu::Admin), and the ad pacing then leaves the
/// start-up requests to the menu's test buttons. Kept here so that neither includes the other.
struct AdminSwitch {
    static inline bool on = false;
};

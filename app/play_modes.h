#pragma once
/// The game's own modes on the command line: the autopilot (the normal game played by the
/// autoplayer), autoplay (named levels played one by one and judged) and the level preview.
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace engine {
class Engine;
}

namespace app {

struct PlayMode {
    enum class Kind { Play, Autopilot, Autoplay, Preview } kind = Kind::Play;
    std::vector<std::string> levels;  // autoplay and preview
    bool watch = false;               // autoplay in the window
    std::vector<int> themes;          // preview: the scenery themes to draw each level in
};

/// The theme of a name ("space", "City"), regardless of case; -1 for none.
int themeNamed(const std::string& name);

/// Reads the options the command line left to the game's modes; nullopt and an error for an
/// option no mode knows or a mode without its level names.
std::optional<PlayMode> parsePlayMode(const std::vector<std::string>& extra, std::string& error);

/// `--autopilot`: from now on the engine's game is played by the autoplayer, popups and all.
void startAutopilot(engine::Engine& engine, const Options& options);
/// `--autoplay NAME...`: plays each level, prints one line per level and a summary; 0 when every
/// level was won, 1 otherwise.
int runAutoplay(const Options& options, const PlayMode& mode, std::ostream& out);
/// `--preview NAME... --screenshot FILE`: the platform of each level from the game camera, one
/// level per picture or several side by side; 0 when the picture was written.
int runPreview(const Options& options, const PlayMode& mode);

}  // namespace app

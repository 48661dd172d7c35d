#pragma once
/// `velmora prefs list|keys|get|set|delete|reset`: reads and edits the preference store; `keys`
/// lists the keys the game reads.
#include <iosfwd>
#include <string>
#include <vector>

namespace app {

/// Runs one prefs command on the store at path, waiting up to waitMs for a busy store; returns
/// the process exit code.
int runPrefsCommand(const std::string& path, const std::vector<std::string>& args, int waitMs,
                    std::ostream& out, std::ostream& err);

}  // namespace app

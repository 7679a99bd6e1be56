#pragma once

#include <string>

// Where the program keeps its own files outside the program folder:
// $XDG_CONFIG_HOME/ZorStudio, else $HOME/.config/ZorStudio; empty when neither variable
// names an absolute folder.
std::string UserConfigFolder();

// The setting.ini the program reads and writes. The program folder's own file when the
// program may write there; otherwise (an installed, read-only program folder) the copy
// in UserConfigFolder(), made from the program folder's file on first start and used
// as it stands from then on. When no copy can be made, the program folder's file.
std::string ResolveSettingIniPath(const std::string& programFolder);

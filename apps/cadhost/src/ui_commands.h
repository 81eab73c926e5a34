// The host program's commands for using shown windows without a screen: UICLICK clicks a button
// (or chooses a menu command) of a window named by its caption, UIDBLCLK double-clicks a line of a
// text control. They read their inputs at the prompts, so -c lines, scripts and a person alike give
// them.
#pragma once

namespace cadhost {

void RegisterUiCommands();

}  // namespace cadhost

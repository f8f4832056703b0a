// The rules that every window of a program keeps on the desktop, in force from the program's
// first event:
// - every window, tool window and dialog opens whole on the screen, frame included
//   (window_placement.h);
// - the keyboard focus goes where users of desktop forms expect it (focus_rules.h);
// - a table cell too narrow for its text shows the whole text on hover (cell_text_tips.h);
// - a window's title is its caption alone: the program's title is no application display name
//   (which the toolkit would add to every title) but the caption of a message box that has
//   none of its own.
#pragma once

#include <QString>

class QApplication;

namespace vk7 {

// Puts the rules in force for every window of `app`; both programs and the window tests call
// it once, right after creating the application. Further calls only change the title.
void installDesktopRules(QApplication& app, const QString& programTitle = {});

// The title given to installDesktopRules, else the application's name.
QString programTitle();

}  // namespace vk7

// The rules that every window of a program keeps on the desktop, in force from the program's
// first event:
// - every window, tool window and dialog opens whole on the screen, frame included
//   (window_placement.h);
// - the keyboard focus goes where users of desktop forms expect it (focus_rules.h);
// - a table cell too narrow for its text shows the whole text on hover (cell_text_tips.h);
// - on a Wayland desktop that offers X11 as well the program runs through X11 (XWayland), unless
//   asked for another window system (chooseWindowSystem below);
// - a window's title is its caption alone: the program's title is no application display name
//   (which the toolkit would add to every title) but the caption of a message box that has
//   none of its own.
#pragma once

#include <QString>

class QApplication;

namespace vk7 {

// Chooses the window system before the application is created (its constructor loads it): on a
// Wayland desktop that offers X11 too (DISPLAY set beside WAYLAND_DISPLAY, or a session of type
// wayland with DISPLAY), X11 through XWayland, where the user did not ask for a window system
// with QT_QPA_PLATFORM; Wayland where that X server does not answer. Wayland lets no program
// keep the keys with its main window while one of its tool windows shows (the compositor gives
// them to the window it activates, a tool window included) nor place its own windows, and the
// programs rely on both: the peak table shows beside the main window, whose keys drive the
// plot, and every window is placed whole on the screen beside its main window. Through XWayland
// they work as on any X11 desktop, scaled or not; native Wayland stays for a user who asks for
// it (QT_QPA_PLATFORM=wayland, or the -platform argument). The choice is undone in the
// process's environment once the application exists (installDesktopRules), so that the
// programs it starts see the desktop's own.
void chooseWindowSystem();

// Puts the rules in force for every window of `app`; both programs and the window tests call
// it once, right after creating the application. Further calls only change the title.
void installDesktopRules(QApplication& app, const QString& programTitle = {});

// The title given to installDesktopRules, else the application's name.
QString programTitle();

}  // namespace vk7

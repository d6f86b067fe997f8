#pragma once

#include <functional>

#include "display/glyph_source.h"
#include "display/paced_pump.h"
#include "shell/command_line.h"
#include "shell/drawn_dialogs.h"
#include "shell/saver_desktop.h"
#include "shell/saver_parts.h"
#include "shell/settings_session.h"

// What a front end provides, and when each piece is called.
//
// Everything above the window system is shared: the switches, the saver's start
// and stop steps, the match and its pacing, the pixels, the dialogs' layout,
// focus and keys. A front end is one folder under platform/ that writes the
// pieces below and nothing else; a main of a few lines ties them together:
//
//   MyStart start(argc, argv);       // a FrontEnd; keeps the argument text
//   Module1::ProgramStart(start);    // reads the switch, calls the pieces of 1
//   start.ServeWindows();            // 6
//   return 0;
//
// On Linux, platform/linux holds that start-up once for both window systems,
// each of which only shows windows and serves their events behind
// platform/posix/window_system.h.
//
// 1. The start-up, a FrontEnd (Module1::StartPlatform below it):
//    - HostWindow: first, where saver daemons make the saver's window and
//      name it (X11's; the default names none). A window named wins over
//      everything below and takes no claim: LoadHostedSaver plays the match in
//      it and never returns; a request that cannot be read ends the program
//      through EndWithMessage, one line and status 2.
//    - AnotherInstanceRunning: then, once. Claims this user's saver on this
//      display, so a second saver ends at once; platform/posix has a claim for
//      any POSIX system, given a key that names the display (X11DisplayKey in
//      platform/x11, WaylandDisplayKey). Must not open a window or reach the
//      display server.
//    - ArgumentText, then UpperCase on its first two characters: the switch.
//    - ShowMessageBox: modal, returns once the user has closed the box. On a
//      window system without one, MessageBoxView (5) is the box's face.
//    - LoadSaverWindow: makes the saver window (2) and calls its Run; never
//      returns.
//    - LoadSettingsDialog: shows the dialog and returns at once; the shared
//      SettingsSession holds its handlers, and SettingsDialogView (5) its
//      face where the window system has no dialog of its own.
//    - EndProgram: ends the process at once, status 0; never returns.
//    - ServeWindows (6).
//    A window system that cannot be reached ends the program with one line,
//    "velmoraq: " first, and status 1, at the first piece that needs it.
//
// 2. The saver window, a SaverWindowBase: the shared session calls its
//    SaverDesktop pieces in this order: ShowWindow (black over every monitor,
//    the keyboard and pointer taken wherever the platform lets a saver take
//    them), SetScreenSaverActive(true), SetPointerVisible(false),
//    RefreshWindow; then the match plays; on a stop, RefreshWindow after
//    clearing, HideWindow, SetScreenSaverActive(false),
//    SetPointerVisible(true), EndProgram. Its input handlers pass every key,
//    click and motion to the session's Form_KeyDown, Form_Click and
//    Form_MouseMove, which raise the stop flag; they do nothing else.
//    SaverParts wires the pixel surface, the tracking of what changed, the pump
//    (3) and the session for it; the window only copies the changed area to the
//    screen when the pump asks it to (showChanged), and counts the frames it
//    showed. Run, the unload and the end are the base's, the same everywhere:
//    the window supplies its parts, how the system asks a program to end
//    (ServeTermination) and how the process ends (EndProcess). Where another program
//    owns the window (a saver daemon's), SaverParts without a session plays the
//    match in it, with no handlers at all.
//
// 3. The pump, a PacedPump: DispatchPending runs the handlers of every pending
//    event and returns; WaitForEvents(most) sleeps in the system until an
//    event comes or `most` has passed, then runs the handlers of what came,
//    and must leave at once when a handler raises the stop flag. The shared
//    pacing decides which calls do either; the match cycle only counts calls.
//    Handlers run only inside these two calls, on the one thread.
//
// 4. The glyphs, a GlyphSource: the built-in font as antialiased coverage at
//    a size in device pixels. On a POSIX system platform/fonts's FreeType
//    source serves as it is.
//
// 5. Where the window system has no dialog controls: a fixed window for each
//    DrawnDialog (settings and message box), of the size it asks for, with its
//    title, showing its Paint after every change and on every exposure, and
//    passing keys (as DialogKey), the primary button and the close button on.
//
// 6. ServeWindows, after ProgramStart has returned: serves the loaded settings
//    dialog until it closes, which ends the program from inside a handler;
//    returns at once when none was loaded (a second instance, "/P", a password
//    switch).
//
// The one thread never sleeps outside WaitForEvents, and nothing but the
// handlers of 2 touches the stop flag. Whatever the window system does, the
// screen comes back: the saver never stays blind over it nor lets a key reach
// a window beneath it, a lost connection ends the program with one line and
// status 1, and SIGTERM ends the saver at once.
class FrontEnd : public Module1::StartPlatform {
 public:
  virtual void ServeWindows() = 0;
};

// The saver window's life, written once for every front end: Run wires the
// system's termination requests to the unload, plays, and never returns; the
// unload is the session's handler, and the end reports the statistics before
// the front end ends the process.
class SaverWindowBase : public SaverDesktop {
 public:
  // The saver's main routine: from here on a termination request restores the
  // desktop like any other end; shows the windows, plays until stopped, ends
  // the program.
  [[noreturn]] void Run();
  // The window system closed the window, or a termination request came: the
  // unload handler runs and ends the program.
  void Unload();
  [[noreturn]] void EndProgram() final;

 protected:
  virtual SaverParts& Parts() = 0;
  // From now on a termination request runs unload; an empty function goes
  // back to ending the process at once on one. A system without such requests
  // does nothing.
  virtual void ServeTermination(const std::function<void()>& unload);
  // Ends the process with status 0, once the statistics are out.
  [[noreturn]] virtual void EndProcess() = 0;
};

#include "platform/qt/end_program.h"

#include <unistd.h>

#include <cstdio>

#include <QGuiApplication>
#include <QString>
#include <QtGlobal>

namespace {

QtMessageHandler previousHandler = nullptr;

void EndOnBrokenConnection(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  // Qt's X11 plugin only reports a broken connection in a warning, then exits
  // the usual way from deep inside the saver's pump, running the destructors of
  // Qt's globals under a live application; when Xlib notices first, Xlib adds
  // lines of its own before exiting. Neither is one line, and neither needs to
  // run anything of ours: the server that held our windows and grabs is gone.
  if (message.startsWith(QLatin1String("The X11 connection broke"))) {
    std::fputs("velmoraq: the connection to the X server broke\n", stderr);
    std::fflush(nullptr);
    _exit(1);
  }
  if (previousHandler != nullptr) previousHandler(type, context, message);
}

}  // namespace

void EndProgram() {
  // Exiting the usual way would run the destructors of Qt's globals under a live
  // application object; ending the process hands every window and grab back to
  // the window system in one step, once the queued requests are out.
  if (QGuiApplication::instance() != nullptr) QGuiApplication::sync();
  std::fflush(nullptr);
  _exit(0);
}

void EndWhenDisplayLost() {
  if (previousHandler != nullptr) return;
  previousHandler = qInstallMessageHandler(EndOnBrokenConnection);
}

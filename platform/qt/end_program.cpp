#include "platform/qt/end_program.h"

#include <unistd.h>

#include <cstdio>

#include <QGuiApplication>

void EndProgram() {
  // Exiting the usual way would run the destructors of Qt's globals under a live
  // application object; ending the process hands every window and grab back to
  // the window system in one step, once the queued requests are out.
  if (QGuiApplication::instance() != nullptr) QGuiApplication::sync();
  std::fflush(nullptr);
  _exit(0);
}

#pragma once

#include <cstdint>
#include <functional>

#include <QWidget>

#include "shell/settings_session.h"

class QLabel;
class QPushButton;

// The settings dialog of the Qt front end, around the shared SettingsSession. A
// plain window rather than a QDialog, which would close on Escape: here only OK,
// Cancel and the window's close command end it, and each of them ends the
// program.
class Form2 : public QWidget, private SettingsDesktop {
  Q_OBJECT

 public:
  // endProgram never returns on the desktop; tests pass a recorder.
  explicit Form2(std::function<void()> endProgram, QWidget* parent = nullptr);

  void Form_Load();

  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QPushButton* Command1 = nullptr;
  QPushButton* Command2 = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void UnloadDialog() override { close(); }
  void EndProgram() override { endProgram_(); }

  std::function<void()> endProgram_;
  SettingsSession session_{*this};
};

#include "platform/qt/message_box.h"

#include <QMessageBox>

void SetUpMessageBox(QMessageBox& box, const QString& text, const QString& title) {
  box.setIcon(QMessageBox::NoIcon);
  box.setWindowTitle(title);
  box.setText(text);
  box.setTextFormat(Qt::PlainText);
  box.setStandardButtons(QMessageBox::Ok);
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Ok);
}

void ShowMessageBox(const QString& text, const QString& title) {
  QMessageBox box;
  SetUpMessageBox(box, text, title);
  box.exec();
}

#pragma once

#include <QString>

class QMessageBox;

// A box with the text, the title, one OK button and no icon.
void SetUpMessageBox(QMessageBox& box, const QString& text, const QString& title);

// Shows that box modally and returns once the user has closed it, by the button
// or any other way. Needs a QApplication.
void ShowMessageBox(const QString& text, const QString& title);

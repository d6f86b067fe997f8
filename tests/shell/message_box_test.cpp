#include "platform/qt/message_box.h"

#include <functional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace {

TEST(MessageBox, HasTheTextTitleAndOneOkButtonWithoutIcon) {
  QMessageBox box;
  SetUpMessageBox(box, QStringLiteral("パスワードには対応していませんm(_ _)m"), QStringLiteral("Velmoraq"));
  EXPECT_EQ(box.text(), QStringLiteral("パスワードには対応していませんm(_ _)m"));
  EXPECT_EQ(box.windowTitle(), QStringLiteral("Velmoraq"));
  EXPECT_EQ(box.icon(), QMessageBox::NoIcon);
  EXPECT_EQ(box.standardButtons(), QMessageBox::Ok);
  EXPECT_EQ(box.buttons().size(), 1);
}

TEST(MessageBox, ReturnsHoweverItIsClosed) {
  const std::pair<const char*, std::function<void(QWidget*)>> kWays[] = {
      {"OK", [](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); }},
      {"Escape", [](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); }},
      {"closed", [](QWidget* box) { box->close(); }},
  };
  for (const auto& [name, close] : kWays) {
    SCOPED_TRACE(name);
    bool closedIt = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&, &close = close] {
      if (QWidget* box = QApplication::activeModalWidget(); box != nullptr && !closedIt) {
        closedIt = true;
        close(box);
      }
    });
    poll.start(10);
    ShowMessageBox(QStringLiteral("text"), QStringLiteral("title"));
    EXPECT_TRUE(closedIt);
  }
}

}  // namespace

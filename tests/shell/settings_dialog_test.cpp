#include "platform/qt/settings_dialog.h"

#include <functional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// Waits end as soon as the window is there; Qt's own 5 s can run out in a
// sanitizer build on a busy machine.
constexpr int kPatienceMs = 60'000;

class SettingsDialog : public testing::Test {
 protected:
  void SetUp() override {
    dialog_.Form_Load();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog_, kPatienceMs));
  }

  int endCalls_ = 0;
  Form2 dialog_{[this] { ++endCalls_; }};
};

TEST_F(SettingsDialog, LayoutMatchesTheFixedPixelRectangles) {
  EXPECT_EQ(dialog_.windowTitle(), QStringLiteral("設定"));
  EXPECT_EQ(dialog_.size(), QSize(340, 246));
  EXPECT_EQ(dialog_.minimumSize(), dialog_.maximumSize());

  struct Control {
    QWidget* widget;
    QString text;
    QRect pixels;
  };
  const Control kControls[] = {
      {dialog_.Label2, QStringLiteral("Velmoraq"), QRect(56, 8, 185, 49)},
      {dialog_.Label1, QStringLiteral("設定はありません。"), QRect(104, 88, 169, 25)},
      {dialog_.Label3, QStringLiteral("Ordavin"), QRect(144, 136, 121, 33)},
      {dialog_.Command1, QStringLiteral("OK"), QRect(120, 192, 73, 25)},
      {dialog_.Command2, QStringLiteral("Cancel"), QRect(216, 192, 81, 25)},
  };
  for (const Control& c : kControls) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(c.widget->geometry(), c.pixels);
    if (auto* label = qobject_cast<QLabel*>(c.widget)) {
      EXPECT_EQ(label->text(), c.text);
      EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
      EXPECT_TRUE(label->alignment() & Qt::AlignLeft);
    } else {
      auto* button = qobject_cast<QPushButton*>(c.widget);
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(button->text(), c.text);
      EXPECT_FALSE(button->isDefault());
      EXPECT_FALSE(button->autoDefault());
    }
  }

  const Qt::WindowFlags flags = dialog_.windowFlags();
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
}

TEST_F(SettingsDialog, FocusStartsOnOkAndTabMovesBetweenTheButtons) {
  EXPECT_EQ(QApplication::focusWidget(), dialog_.Command1);
  QTest::keyClick(&dialog_, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), dialog_.Command2);
  QTest::keyClick(&dialog_, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), dialog_.Command1);
  QTest::keyClick(&dialog_, Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), dialog_.Command2);
}

TEST_F(SettingsDialog, EscapeAndEnterOnALabelLeaveItOpen) {
  QTest::keyClick(&dialog_, Qt::Key_Escape);
  QTest::keyClick(dialog_.Label1, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_TRUE(dialog_.isVisible());
  EXPECT_EQ(endCalls_, 0);
}

TEST(SettingsDialogClose, OkCancelAndCloseEachEndTheProgramOnce) {
  struct Way {
    const char* name;
    std::function<void(Form2&)> close;
  };
  const Way kWays[] = {
      {"OK clicked", [](Form2& d) { QTest::mouseClick(d.Command1, Qt::LeftButton); }},
      {"Cancel clicked", [](Form2& d) { QTest::mouseClick(d.Command2, Qt::LeftButton); }},
      {"space on the focused OK", [](Form2& d) { QTest::keyClick(d.Command1, Qt::Key_Space); }},
      {"Return on the focused OK", [](Form2& d) { QTest::keyClick(d.Command1, Qt::Key_Return); }},
      {"keypad Enter on the focused Cancel",
       [](Form2& d) {
         d.Command2->setFocus();
         QTest::keyClick(d.Command2, Qt::Key_Enter, Qt::KeypadModifier);
       }},
      {"window closed", [](Form2& d) { d.close(); }},
  };
  for (const Way& w : kWays) {
    SCOPED_TRACE(w.name);
    int endCalls = 0;
    Form2 dialog([&] { ++endCalls; });
    dialog.Form_Load();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, kPatienceMs));
    w.close(dialog);
    QApplication::processEvents();
    EXPECT_EQ(endCalls, 1);
    EXPECT_FALSE(dialog.isVisible());
  }
}

}  // namespace

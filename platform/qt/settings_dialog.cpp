#include "platform/qt/settings_dialog.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

QString Text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

}  // namespace

Form2::Form2(std::function<void()> endProgram, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      endProgram_(std::move(endProgram)) {
  setWindowTitle(Text(settings_dialog::kTitle));
  setFixedSize(settings_dialog::kInnerWidth, settings_dialog::kInnerHeight);

  for (const settings_dialog::Control& c : settings_dialog::kControls) {
    const QRect geometry(c.left, c.top, c.width, c.height);
    QWidget* control = nullptr;
    switch (c.kind) {
      case settings_dialog::ControlKind::Label: {
        auto* label = new QLabel(Text(c.caption), this);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setFrameShape(QFrame::NoFrame);
        label->setFocusPolicy(Qt::NoFocus);
        control = label;
        break;
      }
      case settings_dialog::ControlKind::PushButton: {
        auto* button = new QPushButton(Text(c.caption), this);
        // Neither button answers Enter from elsewhere in the window.
        button->setAutoDefault(false);
        button->setDefault(false);
        // A push button outside a QDialog ignores Enter; the dialogs this one
        // comes from press the focused button on Enter.
        button->installEventFilter(this);
        control = button;
        break;
      }
    }
    control->setObjectName(Text(c.name));
    control->setGeometry(geometry);
  }
  Label1 = findChild<QLabel*>(QStringLiteral("Label1"));
  Label2 = findChild<QLabel*>(QStringLiteral("Label2"));
  Label3 = findChild<QLabel*>(QStringLiteral("Label3"));
  Command1 = findChild<QPushButton*>(QStringLiteral("Command1"));
  Command2 = findChild<QPushButton*>(QStringLiteral("Command2"));
  setTabOrder(Command1, Command2);

  connect(Command1, &QPushButton::clicked, this, [this] { session_.Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { session_.Command2_Click(); });
}

void Form2::Form_Load() {
  show();
  Command1->setFocus(Qt::OtherFocusReason);
}

bool Form2::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    auto* button = qobject_cast<QPushButton*>(watched);
    if (button != nullptr && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
      button->click();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void Form2::closeEvent(QCloseEvent* event) {
  event->accept();
  std::int16_t cancel = 0;
  session_.Form_Unload(cancel);
}

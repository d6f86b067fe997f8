#include "shell/settings_dialog.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "shell/command_line.h"

namespace {

// The layout is given in twips, 15 to a pixel at 96 dots per inch.
constexpr int kInnerWidth = 340;
constexpr int kInnerHeight = 246;

QLabel* MakeLabel(const char* text, const QRect& geometry, QWidget* parent) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setGeometry(geometry);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setFrameShape(QFrame::NoFrame);
  label->setFocusPolicy(Qt::NoFocus);
  return label;
}

QPushButton* MakeButton(const char* text, const QRect& geometry, QWidget* parent) {
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  button->setGeometry(geometry);
  // Neither button answers Enter from elsewhere in the window.
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

}  // namespace

Form2::Form2(std::function<void()> endProgram, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      endProgram_(std::move(endProgram)) {
  setWindowTitle(QStringLiteral("設定"));
  setFixedSize(kInnerWidth, kInnerHeight);

  Label2 = MakeLabel(Module1::kProgramTitle, QRect(56, 8, 185, 49), this);
  Label1 = MakeLabel("設定はありません。", QRect(104, 88, 169, 25), this);
  Label3 = MakeLabel("Ordavin", QRect(144, 136, 121, 33), this);
  Command1 = MakeButton("OK", QRect(120, 192, 73, 25), this);
  Command2 = MakeButton("Cancel", QRect(216, 192, 81, 25), this);
  setTabOrder(Command1, Command2);

  // A push button outside a QDialog ignores Enter; the dialogs this one comes
  // from press the focused button on Enter, though no button answers it from
  // elsewhere.
  Command1->installEventFilter(this);
  Command2->installEventFilter(this);

  connect(Command1, &QPushButton::clicked, this, &Form2::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &Form2::Command2_Click);
}

void Form2::Form_Load() {
  show();
  Command1->setFocus(Qt::OtherFocusReason);
}

void Form2::Command1_Click() { close(); }

void Form2::Command2_Click() { close(); }

void Form2::Form_Unload(std::int16_t& /*Cancel*/) {
  if (unloaded_) return;
  unloaded_ = true;
  endProgram_();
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
  Form_Unload(cancel);
}

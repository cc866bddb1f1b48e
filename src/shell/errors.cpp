#include "shell/errors.h"

#include <qdrawutil.h>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QWheelEvent>

#include "platform/services.h"
#include "platform/window_frame.h"
#include "shell/keys.h"
#include "shell/kiosk.h"

namespace {
const QString kSeparator = QString(58, QLatin1Char('-'));
const QString kCrLf = QStringLiteral("\r\n");

// The title strip above the client area: the dialog draws its own, as it
// draws its own border, so that the title shows with or without a window
// manager, and without any of a window manager's buttons.
constexpr int kTitleStrip = 22;
constexpr int kBorder = 3;  // the dark outline and the raised edge
const QSize kClientSize(402, 169);

QFont DialogFont(bool bold) {
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPixelSize(11);  // the dialog's 14-pixel cell height, leading excluded
  f.setBold(bold);
  return f;
}
}  // namespace

TFrm_Error::TFrm_Error(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Frm_Error"));
  setWindowTitle(QStringLiteral("ОШИБКА ПРИ ВЫПОЛНЕНИИ ПРОГРАММЫ"));
  // The dialog draws its own border, as a skinned form does, so that it
  // has one with or without a window manager, and has no title-bar
  // buttons, cannot be minimised or maximised.
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint);
  setFixedSize(kClientSize.width(), kTitleStrip + kClientSize.height());
  platform::MarkAsBareDialog(this);
  setModal(true);

  // The controls stand in the client area, at their places in it.
  ClientArea = new QWidget(this);
  ClientArea->setObjectName(QStringLiteral("ClientArea"));
  ClientArea->setGeometry(QRect(QPoint(0, kTitleStrip), kClientSize));

  MemErrMsg = new QPlainTextEdit(ClientArea);
  MemErrMsg->setObjectName(QStringLiteral("MemErrMsg"));
  MemErrMsg->setReadOnly(true);
  MemErrMsg->setGeometry(9, 8, 365, 105);
  MemErrMsg->setFrameShape(QFrame::NoFrame);
  MemErrMsg->setFont(DialogFont(false));
  MemErrMsg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  MemErrMsg->setContextMenuPolicy(Qt::CustomContextMenu);
  QPalette pal = MemErrMsg->palette();
  pal.setColor(QPalette::Text, Qt::black);
  MemErrMsg->setPalette(pal);

  bsSkinScrollBar = new QScrollBar(Qt::Vertical, ClientArea);
  bsSkinScrollBar->setObjectName(QStringLiteral("bsSkinScrollBar"));
  bsSkinScrollBar->setGeometry(373, 8, 19, 105);
  bsSkinScrollBar->setSingleStep(1);
  bsSkinScrollBar->setPageStep(1);
  bsSkinScrollBar->setEnabled(false);
  // The memo scrolls through the dialog's own bar.
  connect(bsSkinScrollBar, &QScrollBar::valueChanged, MemErrMsg->verticalScrollBar(), &QScrollBar::setValue);
  connect(MemErrMsg->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { SyncScrollBar(); });
  connect(MemErrMsg->verticalScrollBar(), &QScrollBar::valueChanged, bsSkinScrollBar, &QScrollBar::setValue);

  bsSkinButton_Close = new QPushButton(QStringLiteral("Закрыть"), ClientArea);
  bsSkinButton_Close->setObjectName(QStringLiteral("bsSkinButton_Close"));
  bsSkinButton_Close->setGeometry(143, 129, 116, 27);
  bsSkinButton_Close->setFont(DialogFont(true));
  QPalette bp = bsSkinButton_Close->palette();
  bp.setColor(QPalette::ButtonText, QColor(0x24, 0x24, 0x24));
  bsSkinButton_Close->setPalette(bp);
  bsSkinButton_Close->setAutoDefault(false);
  connect(bsSkinButton_Close, &QPushButton::clicked, this, [this] {
    closing_ = true;
    accept();
  });

  bsSkinPopupMenu = new QMenu(this);
  bsSkinPopupMenu->setObjectName(QStringLiteral("bsSkinPopupMenu"));
  QAction* copy = bsSkinPopupMenu->addAction(QStringLiteral("Копировать"));
  copy->setObjectName(QStringLiteral("Pop_Copy"));
  copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  bsSkinPopupMenu->addSeparator()->setObjectName(QStringLiteral("Pop_Sep"));
  QAction* all = bsSkinPopupMenu->addAction(QStringLiteral("Выделить все"));
  all->setObjectName(QStringLiteral("Pop_SelectAll"));
  all->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
  connect(copy, &QAction::triggered, this,
          [this] { CopyReportToClipboard(MemErrMsg->textCursor().selectedText().replace(QChar(0x2029), kCrLf)); });
  connect(all, &QAction::triggered, MemErrMsg, &QPlainTextEdit::selectAll);
  connect(MemErrMsg, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { bsSkinPopupMenu->exec(MemErrMsg->mapToGlobal(p)); });

  for (QWidget* w : {static_cast<QWidget*>(MemErrMsg), MemErrMsg->viewport(), static_cast<QWidget*>(bsSkinScrollBar),
                     static_cast<QWidget*>(bsSkinButton_Close)})
    w->installEventFilter(this);

  // Minimised during start-up, it would leave a learner with only a mouse
  // before a black screen.
  platform::KeepFromMinimising(this);
}

void TFrm_Error::paintEvent(QPaintEvent* e) {
  QDialog::paintEvent(e);
  // A dark outline keeps the raised edge visible on white screens too.
  QPainter p(this);
  p.setPen(QColor(0x24, 0x24, 0x24));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  qDrawWinPanel(&p, rect().adjusted(1, 1, -1, -1), palette(), false);
  // The title strip: the title in bold white on the active caption's blue,
  // across the top inside the border.
  const QRect strip(kBorder, kBorder, width() - 2 * kBorder, kTitleStrip - kBorder - 1);
  QLinearGradient caption(strip.topLeft(), strip.topRight());
  caption.setColorAt(0, QColor(0x0A, 0x24, 0x6A));
  caption.setColorAt(1, QColor(0xA6, 0xCA, 0xF0));
  p.fillRect(strip, caption);
  p.setPen(Qt::white);
  p.setFont(DialogFont(true));
  p.drawText(strip.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, windowTitle());
}

void TFrm_Error::SyncScrollBar() {
  QScrollBar* inner = MemErrMsg->verticalScrollBar();
  bsSkinScrollBar->setRange(inner->minimum(), inner->maximum());
  bsSkinScrollBar->setEnabled(inner->maximum() > inner->minimum());
}

QString TFrm_Error::ReportText() const {
  QString text = kSeparator + kCrLf;
  for (QTextBlock b = MemErrMsg->document()->begin(); b.isValid(); b = b.next()) text += b.text() + kCrLf;
  return text + kSeparator + kCrLf;
}

void TFrm_Error::CopyWholeReport() { CopyReportToClipboard(ReportText()); }

void TFrm_Error::FormKeyDown(int virtualKey) {
  if (virtualKey == 32 || virtualKey == 27 || virtualKey == 13) {
    closing_ = true;
    accept();
  } else if (virtualKey == 67) {
    CopyWholeReport();
  }
}

bool TFrm_Error::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* ke = static_cast<QKeyEvent*>(event);
    const bool memoFocused = MemErrMsg->hasFocus();
    const bool ctrl = ke->modifiers().testFlag(Qt::ControlModifier);
    // The memo's own menu keys win while the memo has the focus.
    if (memoFocused && ctrl && ke->key() == Qt::Key_C) {
      bsSkinPopupMenu->actions().at(0)->trigger();
      return true;
    }
    if (memoFocused && ctrl && ke->key() == Qt::Key_A) {
      MemErrMsg->selectAll();
      return true;
    }
    const uint16_t vk = VirtualKeyOf(ke);
    // Alt+F4 and Alt+Tab do nothing here.
    if (ke->modifiers().testFlag(Qt::AltModifier) && (vk == 115 || vk == 9)) return true;
    if (vk == 32 || vk == 27 || vk == 13 || vk == 67) {
      FormKeyDown(vk);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TFrm_Error::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // On the main window; while its place is not known yet (a report from
  // the start-up), on the screen it will cover.
  QWidget* main = owner_ ? owner_->window() : nullptr;
  if (main != nullptr && main->isVisible() && !main->frameGeometry().isEmpty()) {
    platform::CentreFrameOn(this, main->frameGeometry());
  } else if (QScreen* screen = main != nullptr ? main->screen() : QGuiApplication::primaryScreen()) {
    platform::CentreFrameOn(this, screen->geometry());
  }
  raise();
  bsSkinButton_Close->setFocus();
}

void TFrm_Error::wheelEvent(QWheelEvent* e) {
  const int steps = e->angleDelta().y() / 120;
  bsSkinScrollBar->setValue(bsSkinScrollBar->value() - steps);
  e->accept();
}

void TFrm_Error::closeEvent(QCloseEvent* e) {
  // Only the dialog's own keys and button close it, not the window manager.
  if (!closing_) {
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

void TFrm_Error::ShowReport(const QString& message, QWidget* owner) {
  // A program that is being stopped opens no dialog that would wait for
  // the learner.
  if (ProgramEnding()) return;
  owner_ = owner;
  // The lock holds while any report is open, also one of the start-up,
  // before the main window has taken it at its first activation. After the
  // report it goes back where it was, or stays with the owner, which would
  // take it anyway.
  QWidget* previousLock = LockWindow();
  const bool wasLocked = KeyLockWanted();
  if (wasLocked) {
    RelockSystemKeys(this);
  } else {
    SetSystemKeysLocked(this, true);
  }
  MemErrMsg->clear();
  // Line breaks inside the message make further lines.
  QString text = message;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  MemErrMsg->setPlainText(text);
  bsSkinScrollBar->setValue(0);
  // The default cursor over the dialog: an application-wide cursor left by
  // a screen goes back to the arrow, but a pointer the kiosk hid (its blank
  // cursor) stays hidden.
  setCursor(Qt::ArrowCursor);
  if (const QCursor* c = QGuiApplication::overrideCursor(); c != nullptr && c->shape() != Qt::BlankCursor)
    QGuiApplication::changeOverrideCursor(QCursor(Qt::ArrowCursor));
  if (auto* display = platform::services().display) display->DefaultBeep();
  closing_ = false;
  exec();
  if (wasLocked) {
    RelockSystemKeys(previousLock);
  } else if (owner != nullptr) {
    RelockSystemKeys(owner);
  } else {
    SetSystemKeysLocked(this, false);
  }
}

void ShowWarningBox(const QString& caption, const QString& text, bool endProgram) {
  auto* boxes = platform::services().messageBoxes;
  if (boxes != nullptr && !ProgramEnding()) boxes->ShowWarning(QStringLiteral(" ") + caption, text);
  if (endProgram) QCoreApplication::quit();
}

void CopyReportToClipboard(const QString& text) {
  if (auto* clipboard = platform::services().clipboard) clipboard->SetText(text);
}

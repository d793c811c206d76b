#include "jexa/controldock.h"

#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

ControlDock::ControlDock(const QString& title, QWidget* window) : QDockWidget(title, window) {
  setAllowedAreas(Qt::NoDockWidgetArea);
}

void ControlDock::setRows(QWidget* above, QWidget* rows) {
  QWidget* content = new QWidget();
  QVBoxLayout* layout = new QVBoxLayout(content);
  layout->addWidget(above);
  mArea = new QScrollArea();
  mArea->setFrameShape(QFrame::NoFrame);
  // The rows take the dock's width; the dock is made wide enough for them.
  mArea->setWidgetResizable(true);
  mArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  mArea->setWidget(rows);
  layout->addWidget(mArea);
  setWidget(content);
}

void ControlDock::showEvent(QShowEvent* event) {
  QDockWidget::showEvent(event);
  if (mPlaced || !isFloating()) return;
  // Made floating, the dock shows once while the window is built: it
  // stands in earnest once the window is on the screen.
  QWidget* window = parentWidget();
  mPlaced = window && window->isVisible();
  // A window not shown yet has laid out nothing: its central area would
  // be a corner.
  if (window && window->layout()) window->layout()->activate();
  _fit(true);
}

void ControlDock::fitRows() {
  if (isVisible() && isFloating()) _fit(false);
}

QRect ControlDock::_windowArea() const {
  auto* window = qobject_cast<QMainWindow*>(parentWidget());
  QWidget* central = window ? window->centralWidget() : nullptr;
  return central ? QRect(central->mapToGlobal(QPoint(0, 0)), central->size()) : QRect();
}

void ControlDock::_fit(bool placing) {
  if (!mArea || !mArea->widget()) return;
  // What the dock holds around the rows (the button, margins), and the
  // frame a window manager puts around it: known once the dock is laid out
  // at its size, and once it is mapped.
  const QSize around = size() - mArea->size();
  const QSize frame = frameGeometry().size() - size();
  const QSize rows = mArea->widget()->sizeHint();
  // Room for the scroll bar too, so that scrolling takes none of a slider's.
  const int wantWidth =
      std::max(kMinWidth, rows.width() + around.width() + mArea->verticalScrollBar()->sizeHint().width());
  const int wantHeight = rows.height() + around.height();

  const QRect area = _windowArea();
  int w = placing ? wantWidth : std::max(width(), wantWidth);
  if (placing && area.isValid()) {
    w = std::min(w, std::max(area.width() - frame.width(), kMinWidth));
    move(area.right() + 1 - w - frame.width(), area.top());
  } else if (w > width()) {
    move(frameGeometry().left() - (w - width()), frameGeometry().top());  // the right edge stays
  }

  int bottom = INT_MAX;
  QRect avail;
  if (const QScreen* s = screen()) {
    avail = s->availableGeometry();
    if (placing) {
      // On the screen however much of the window is off it: as wide as it
      // can be there, with room below for the rows if the screen has it.
      w = std::min(w, avail.width() - frame.width());
      const int tall = std::min(wantHeight, avail.height() - frame.height());
      const QRect f = frameGeometry();
      const int x = std::max(avail.left(), std::min(f.left(), avail.right() + 1 - w - frame.width()));
      const int y = std::max(avail.top(), std::min(f.top(), avail.bottom() + 1 - tall - frame.height()));
      if (x != f.left() || y != f.top()) move(x, y);
    }
    bottom = avail.bottom();
  }
  if (area.contains(frameGeometry().topLeft())) bottom = std::min(bottom, area.bottom());
  const int room = bottom + 1 - frameGeometry().top() - frame.height();
  int h = std::min(wantHeight, room);
  if (!placing) h = std::max(h, height());
  // No shorter than its button and a row can be: where that passes the
  // screen's bottom (a window low on the screen, the dock placed before
  // its rows came), it moves up to stand on the screen.
  h = std::max(h, std::max(minimumHeight(), minimumSizeHint().height()));
  if (avail.isValid()) {
    const QRect f = frameGeometry();
    const int top = std::max(avail.top(), std::min(f.top(), avail.bottom() + 1 - h - frame.height()));
    if (top != f.top()) move(f.left(), top);
  }
  resize(w, h);
}

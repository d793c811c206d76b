#include "jexa/focuswheelslider.h"

#include <QWheelEvent>

FocusWheelSlider::FocusWheelSlider() : QSlider(Qt::Horizontal) {
  // A click or the keyboard chooses it; never the wheel itself.
  setFocusPolicy(Qt::StrongFocus);
}

void FocusWheelSlider::wheelEvent(QWheelEvent* event) {
  if (hasFocus())
    QSlider::wheelEvent(event);
  else
    event->ignore();  // on to the parents: the rows scroll
}

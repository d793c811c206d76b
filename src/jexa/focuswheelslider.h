#ifndef JEXA_FOCUSWHEELSLIDER_H
#define JEXA_FOCUSWHEELSLIDER_H

#include <QSlider>

class QWheelEvent;

/* A horizontal slider that takes the mouse wheel only once the user has
   chosen it: clicked it or moved to it with the keyboard, so that it has
   the focus. Before that the wheel goes on to its parents: among the
   Control dock's rows a QSlider takes every notch the pointer passes over
   it, and scrolling the rows would tune the sliders on the way. Dragging
   and clicking work as on any slider. */
class FocusWheelSlider : public QSlider {
public:
  FocusWheelSlider();

protected:
  void wheelEvent(QWheelEvent* event) override;
};

#endif

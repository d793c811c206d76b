#ifndef JEXA_CONTROLDOCK_H
#define JEXA_CONTROLDOCK_H

#include <QDockWidget>

class QScrollArea;
class QShowEvent;

/* The floating Control dock: a row above (the Reset button) and the slider
   rows below it, which scroll once they do not fit. When first shown it
   stands in the right part of the window's central area, below the menu
   and the tool bars (a floating dock given no place of its own appears
   wherever the platform puts new windows, without a window manager at the
   screen's corner, over the menus). It grows to show the rows that come,
   as far as the screen and, while it stands in the window, the window's
   central area allow. */
class ControlDock : public QDockWidget {
public:
  // Narrower, a slider gets too few pixels to tune its value.
  static constexpr int kMinWidth = 300;

  ControlDock(const QString& title, QWidget* window);
  // Makes the content: above, then rows (which the dock scrolls).
  void setRows(QWidget* above, QWidget* rows);
  // Grows to show every row, where there is room; never shrinks. Rows
  // count once shown: a widget a layout takes into a shown dock shows only
  // when the event loop turns.
  void fitRows();

protected:
  void showEvent(QShowEvent* event) override;

private:
  void _fit(bool placing);
  // The central area of the window, in screen coordinates.
  QRect _windowArea() const;

  QScrollArea* mArea = nullptr;
  bool mPlaced = false;
};

#endif

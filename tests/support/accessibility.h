#ifndef TESTS_SUPPORT_ACCESSIBILITY_H
#define TESTS_SUPPORT_ACCESSIBILITY_H

/* Turns accessibility on or off as the platform does when a screen reader
   starts or leaves: QAccessible::isActive() follows, and the activation
   observers are told. (QAccessible::setActive only tells the observers.)
   Needs Qt's private headers: link Qt5::GuiPrivate. */

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace jxtest {

inline void setAccessibilityActive(bool active) {
  QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(active);
}

}  // namespace jxtest

#endif

#ifndef TESTS_SUPPORT_ACCESSIBILITY_H
#define TESTS_SUPPORT_ACCESSIBILITY_H

/* Turns accessibility on or off as the platform does when a screen reader
   starts or leaves: QAccessible::isActive() follows, and the activation
   observers are told. (QAccessible::setActive only tells the observers.)
   That takes Qt's private headers: the target jexa_accessibility_switch
   brings them and defines JEXA_ACCESSIBILITY_SWITCH when the build found
   them. Without them the switch does nothing, and whatever needs it skips
   itself with kNoAccessibilitySwitch as its reason. */

#if defined(JEXA_ACCESSIBILITY_SWITCH)
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#endif

namespace jxtest {

#if defined(JEXA_ACCESSIBILITY_SWITCH)
constexpr bool kAccessibilitySwitch = true;

inline void setAccessibilityActive(bool active) {
  QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(active);
}
#else
constexpr bool kAccessibilitySwitch = false;

inline void setAccessibilityActive(bool) {}
#endif

constexpr const char* kNoAccessibilitySwitch =
    "needs Qt's private headers (qtbase5-private-dev), which this build did not find, to turn accessibility "
    "on as a screen reader does";

}  // namespace jxtest

// For a test's body or its fixture's SetUp (GoogleTest).
#define JXTEST_SKIP_WITHOUT_ACCESSIBILITY_SWITCH() \
  if (!jxtest::kAccessibilitySwitch) GTEST_SKIP() << jxtest::kNoAccessibilitySwitch

#endif

#ifndef JEXA_FORMUTIL_H
#define JEXA_FORMUTIL_H

#include <QSizePolicy>
#include <QString>

class QWidget;

// Small pieces both hand-written forms share.
namespace formutil {

// The text of a compiled-in style sheet, or an empty sheet when it is missing.
QString styleSheet(const QString& resource);

// The given policy with both stretch factors 0 and the widget's own
// height-for-width flag.
void setPolicy(QWidget* w, QSizePolicy::Policy h, QSizePolicy::Policy v);

}  // namespace formutil

#endif

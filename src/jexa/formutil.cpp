/*
 * Helpers that load a style sheet as UTF-8 text and set a widget's size policy.
 */
#include "jexa/formutil.h"

#include <QFile>
#include <QWidget>

namespace formutil {

QString styleSheet(const QString& resource) {
  QFile file(resource);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

void setPolicy(QWidget* w, QSizePolicy::Policy h, QSizePolicy::Policy v) {
  QSizePolicy policy(h, v);
  policy.setHorizontalStretch(0);
  policy.setVerticalStretch(0);
  // Read from the old policy before it is replaced; a new QSizePolicy has this flag off.
  policy.setHeightForWidth(w->sizePolicy().hasHeightForWidth());
  w->setSizePolicy(policy);
}

}  // namespace formutil

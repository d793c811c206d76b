// The HTML command reference built from the script command list. It comes
// with the template engine; until then there is no reference page.

#include "jexa/mainwindow.h"

void MainWindow::buildReference() {}

// What the main window builds from the script command list: the editor's
// keyword set and the HTML command reference. Both come with the lexer and
// the template engine; until then there is no keyword set (mKeywordSet stays
// null) and no reference page.

#include "jexa/mainwindow.h"

void MainWindow::buildJexaKeywordSet() {}

void MainWindow::buildReference() {}

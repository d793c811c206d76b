// The main window's OBJ frame export: the Export... command and the
// directory chooser of its dialog. Both come with the exporter.

#include "jexa/mainwindow.h"

void MainWindow::exportSimulation() {}

void MainWindow::exportSimulationChooseDir() {}

// add_slider and the sliders of the main window's Control dock.
//
// Today add_slider exists in every universe so that scripts calling it load;
// the sliders themselves come with the Control dock's rows.

#include <luabind/luabind.hpp>

#include "jexa/mainwindow.h"

void MainWindow::setupAddSliderCallback(lua_State* L) {
  luabind::module(L)[luabind::def("add_slider", &MainWindow::lua_add_slider)];
}

void MainWindow::lua_add_slider(luabind::object const&) {}

void MainWindow::paramSliderValueChanged(int) {}

void MainWindow::resetSlidersToDefaults() {}

void MainWindow::resetSliders() {}

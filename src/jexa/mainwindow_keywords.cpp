// The editor's keyword set: the script command names, which the lexer
// colours as its keyword set 5. Also the universe that the command list
// is read from, which the command reference shares.

#include <cstring>
#include <iostream>
#include <string>

#include "jexa/mainwindow.h"
#include "jexa/shellguard.h"
#include "jx/script/universe.h"

jx::Universe* MainWindow::_beginListUniverse(bool* temporary) {
  *temporary = false;
  if (!mGate.opens(UniverseGate::USER)) return nullptr;
  if (mUniverse) return mUniverse;
  if (!shellGuard([this] { mUniverse = new jx::Universe(_universeFolder()); })) {
    mPlayState = STATE_ERROR;
    delete mUniverse;
    mUniverse = nullptr;
    return nullptr;
  }
  *temporary = true;
  return mUniverse;
}

void MainWindow::_endListUniverse(bool temporary) {
  if (temporary) _closeUniverse();
}

void MainWindow::buildJexaKeywordSet() {
  if (mKeywordSet) {
    std::cerr << "The jexa keyword set is trying to be built more than once!";
    return;
  }
  bool temporary = false;
  jx::Universe* universe = _beginListUniverse(&temporary);
  if (!universe) return;
  std::string text;
  // Whatever the core scripts list, no exception may leave a slot.
  shellGuard([&] {
    for (const jx::Universe::Command& command : universe->commandListByCategory()) {
      text += command.get<1>();
      text += ' ';
    }
  });
  // A NUL inside a name would end the set there; the lexer splits at blanks.
  for (char& c : text)
    if (c == '\0') c = ' ';
  _endListUniverse(temporary);
  // Freed with the window; its lexer points at it till then.
  mKeywordSet = new char[text.size() + 1];
  std::memcpy(mKeywordSet, text.c_str(), text.size() + 1);
}

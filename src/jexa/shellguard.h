#ifndef JEXA_SHELLGUARD_H
#define JEXA_SHELLGUARD_H

// Qt does not let an exception leave a slot or an event handler, and script
// runtime, bindings and mesh operators throw several kinds. Every place where
// the shell calls into them runs the call through shellGuard.

#include <exception>
#include <iostream>

/* Runs f. Any exception is written with a newline to std::cerr (so it shows
   in the console) and swallowed; then the result is false. */
template <class F>
bool shellGuard(F&& f) {
  try {
    f();
    return true;
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
  } catch (const char* text) {
    std::cerr << text << "\n";
  } catch (...) {
    std::cerr << "Unknown C++ exception\n";
  }
  return false;
}

#endif

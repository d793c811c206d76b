#ifndef TESTS_SUPPORT_READER_H
#define TESTS_SUPPORT_READER_H

/* Stands in for a screen reader: hears what is announced in place of the
   platform, and turns accessibility on as the platform does (which takes
   Qt's private API: see accessibility.h). Optionally asks, on every
   announcement, what a reader asks: the count, the caret and the line it is
   on. Optionally keeps the text of one object as a reader does that only
   hears: from the insertions and removals announced, at their offsets. */

#include <QAccessible>
#include <QObject>
#include <QString>

#include <vector>

#include "support/accessibility.h"

namespace jxtest {

// One event the program sent for the assistive technology to hear.
struct Heard {
  QAccessible::Event type = QAccessible::InvalidEvent;
  QObject* object = nullptr;
  int position = -1;  // of an insertion or removal
  QString text;       // inserted or removed
  int caret = -1;
  int from = -1, to = -1;  // of a selection
};

struct Reader {
  std::vector<Heard> heard;
  bool asks = false;
  // The text of followed as the announcements tell it, from what it was
  // when followed was set; broken once one falls outside it or removes
  // other text than it held.
  QObject* followed = nullptr;
  QString kept;
  bool broken = false;

  QAccessible::UpdateHandler oldUpdate;
  QAccessible::RootObjectHandler oldRoot;
  inline static Reader* current = nullptr;

  Reader() {
    current = this;
    oldUpdate = QAccessible::installUpdateHandler(hear);
    oldRoot = QAccessible::installRootObjectHandler([](QObject*) {});
  }
  ~Reader() {
    setAccessibilityActive(false);
    QAccessible::installUpdateHandler(oldUpdate);
    QAccessible::installRootObjectHandler(oldRoot);
    current = nullptr;
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  static void start() { setAccessibilityActive(true); }

  void follow(QObject* o, const QString& text) {
    followed = o;
    kept = text;
    broken = false;
  }

  std::vector<Heard> of(QObject* o, QAccessible::Event type) const {
    std::vector<Heard> v;
    for (const Heard& h : heard)
      if (h.object == o && h.type == type) v.push_back(h);
    return v;
  }

  static void hear(QAccessibleEvent* e) {
    if (!current) return;
    Heard h;
    h.type = e->type();
    h.object = e->object();
    switch (e->type()) {
      case QAccessible::TextInserted: {
        auto* ev = static_cast<QAccessibleTextInsertEvent*>(e);
        h.position = ev->changePosition();
        h.text = ev->textInserted();
        h.caret = ev->cursorPosition();
        break;
      }
      case QAccessible::TextRemoved: {
        auto* ev = static_cast<QAccessibleTextRemoveEvent*>(e);
        h.position = ev->changePosition();
        h.text = ev->textRemoved();
        h.caret = ev->cursorPosition();
        break;
      }
      case QAccessible::TextSelectionChanged: {
        auto* ev = static_cast<QAccessibleTextSelectionEvent*>(e);
        h.from = ev->selectionStart();
        h.to = ev->selectionEnd();
        h.caret = ev->cursorPosition();
        break;
      }
      case QAccessible::TextCaretMoved:
        h.caret = static_cast<QAccessibleTextCursorEvent*>(e)->cursorPosition();
        break;
      default:
        return;
    }
    current->heard.push_back(h);
    current->keep(h);
    QAccessibleInterface* iface = current->asks ? e->accessibleInterface() : nullptr;
    if (QAccessibleTextInterface* t = iface ? iface->textInterface() : nullptr) {
      int from, to;
      t->textAtOffset(t->cursorPosition(), QAccessible::LineBoundary, &from, &to);
      (void)t->characterCount();
    }
  }

private:
  void keep(const Heard& h) {
    if (h.object != followed || broken) return;
    if (h.type == QAccessible::TextInserted) {
      if (h.position < 0 || h.position > kept.size())
        broken = true;
      else
        kept.insert(h.position, h.text);
    } else if (h.type == QAccessible::TextRemoved) {
      if (h.position < 0 || kept.mid(h.position, h.text.size()) != h.text)
        broken = true;
      else
        kept.remove(h.position, h.text.size());
    }
  }
};

// What a reader reads of an object, if it is text.
inline QAccessibleTextInterface* textOf(QObject* o) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(o);
  return iface ? iface->textInterface() : nullptr;
}

}  // namespace jxtest

#endif

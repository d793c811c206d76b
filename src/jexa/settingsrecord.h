#ifndef JEXA_SETTINGSRECORD_H
#define JEXA_SETTINGSRECORD_H

// What a window read from the settings store when it was made. At exit it
// writes back only what it changed since: a change made meanwhile by another
// Jexa process, a factory reset there included, holds for every setting this
// one left alone.

#include <QHash>
#include <QSettings>
#include <QString>
#include <QVariant>

class SettingsRecord {
 public:
  // The value of key, or byDefault when absent, converted as the caller
  // uses it; remembered as this window's starting value.
  template <typename T>
  T read(const QSettings& settings, const QString& key, const T& byDefault) {
    const T value = settings.value(key, QVariant::fromValue(byDefault)).template value<T>();
    mRead.insert(key, QVariant::fromValue(value));
    return value;
  }

  // Stores value unless it is still the one read.
  template <typename T>
  void write(QSettings& settings, const QString& key, const T& value) const {
    const auto read = mRead.constFind(key);
    if (read != mRead.constEnd() && read->template value<T>() == value) return;
    settings.setValue(key, QVariant::fromValue(value));
  }

  // The store was cleared: nothing read before counts any more, so every key
  // written from now on is stored.
  void forget() { mRead.clear(); }

 private:
  QHash<QString, QVariant> mRead;
};

#endif

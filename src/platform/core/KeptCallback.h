#pragma once

#include <QObject>

#include <functional>

// A callback kept on an object under a name, for as long as the object lives: what a drawn control
// does when the keyboard's Enter or a reader's press reaches it (KeyboardMode, AccessibleHint).
namespace KeptCallback {

// Keeps `callback` on `object` under `name`, in place of one kept there before.
void set(QObject *object, const QString &name, std::function<void()> callback);
// The callback kept on `object` under `name`, or null.
const std::function<void()> *of(const QObject *object, const QString &name);

}

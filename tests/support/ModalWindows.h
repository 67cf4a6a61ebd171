#pragma once

// For Qt Test programs: acting on a modal window that the code under test opens and
// runs in its own event loop (exec). Runs on the GUI thread.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Acts on the next modal window of this kind once it is shown, polled from the event
// loop the window's exec starts.
template <class Window>
void OnNextModal(std::function<void(Window&)> act) {
  auto* timer = new QTimer;
  timer->setInterval(1);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
    if (!window || !window->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    act(*window);
  });
  timer->start();
}

// Acting on the modal window that a call brings up, from a timer that polls
// for it, so that a test can run modal code to its end.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>

// Runs `run` (which shows a modal window and returns once it is closed) while
// a timer waits for the modal window and calls `act` with it. A window still
// up 10 seconds later is closed with code 0, so a broken test cannot hang.
// Returns whether `act` ran.
inline bool withModal(const std::function<void()> &run, const std::function<void(QWidget *)> &act)
{
    bool acted = false;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible())
            return;
        if (!acted) {
            acted = true;
            act(w);
        } else if (clock.elapsed() > 10000) {
            if (auto *d = qobject_cast<QDialog *>(w))
                d->done(0);
        }
    });
    poll.start();
    run();
    poll.stop();
    return acted;
}

#pragma once
// Drives the real modal dialogs of a test from inside their own event loop.

#include <QApplication>
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>

// Hands each modal dialog that opens, in turn, to the next handler. It looks on
// every turn of the event loop rather than after a fixed delay, and it is armed
// again before a handler runs, so that a dialog opened from inside a handler is
// seen too. A dialog with no handler left is a problem and is rejected, so that
// a test never hangs on it.
class ModalDriver : public QObject {
public:
    using Handler = std::function<void(QWidget *)>;

    void expect(Handler handler) {
        handlers_.push_back(std::move(handler));
        arm();
    }
    bool pending() const { return !handlers_.empty(); }
    QStringList problems;
    // All that went off the test's plan; empty when it went as planned.
    QString trouble() const {
        QStringList all = problems;
        if (pending()) all << QStringLiteral("a dialog the test expected never opened");
        return all.join(QStringLiteral("; "));
    }

private:
    void arm() {
        QTimer::singleShot(0, this, [this] { poll(); });
    }

    void poll() {
        QWidget *modal = QApplication::activeModalWidget();
        const bool fresh = modal && modal != handled_;
        if (!handlers_.empty() || modal) arm();
        if (!fresh) return;
        handled_ = modal;
        if (handlers_.empty()) {
            problems << QStringLiteral("unexpected dialog \"%1\"").arg(modal->windowTitle());
            if (auto *dialog = qobject_cast<QDialog *>(modal)) {
                dialog->reject();
            } else {
                modal->close();
            }
            return;
        }
        Handler handler = std::move(handlers_.front());
        handlers_.pop_front();
        handler(modal);
    }

    std::deque<Handler> handlers_;
    QPointer<QWidget> handled_;  // a new dialog may reuse the address of a closed one
};

/*
 * Keeps one process-wide sink that report() reads and setSink() swaps; while it is empty, report()
 * blocks in a message box until that is closed.
 */
#include "ui/errorreport.h"

#include <QApplication>
#include <QMessageBox>

namespace tavrel::ErrorReport {
namespace {
Sink &currentSink() {
    static Sink sink;
    return sink;
}
} // namespace

void report(const QString &message) {
    const QString text = message + QLatin1Char('.');
    if (currentSink()) {
        currentSink()(text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(ApplicationTitle), text, QMessageBox::Ok);
    box.exec();
}

Sink setSink(Sink sink) {
    // Moving leaves the stored function unspecified, so the assignment must follow.
    Sink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

} // namespace tavrel::ErrorReport

#pragma once
// How the logic talks to the person at the machine without touching a widget: message boxes
// with an OK button and the beep. The window layer shows dialogs; the CLI writes to stderr;
// tests record the calls.
#include <QString>
#include <QStringList>

namespace corvane {

class Notifier {
public:
    virtual ~Notifier() = default;
    virtual void Message(const QString& text, const QString& title = QString()) = 0;
    virtual void Beep() = 0;
};

// Records every call; used by the CLI (which prints on flush) and by tests.
class RecordingNotifier : public Notifier {
public:
    void Message(const QString& text, const QString& title = QString()) override
    {
        Q_UNUSED(title);
        messages.append(text);
    }
    void Beep() override { ++beeps; }
    QStringList messages;
    int beeps = 0;
};

} // namespace corvane

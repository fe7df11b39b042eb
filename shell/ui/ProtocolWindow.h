#pragma once
// The protocol window "Protocoll": the running test protocol text, with Clear and Save to file.
// Close only hides it; the test stand keeps appending rows.
#include <QWidget>

class QPlainTextEdit;

namespace corvane {

class Notifier;
class TestProtocol;

class ProtocolWindow : public QWidget {
    Q_OBJECT
public:
    ProtocolWindow(TestProtocol& protocol, Notifier& notifier, QWidget* parent = nullptr);

    // Writes the protocol to `path` (the Save button after its dialog). False on a file error.
    bool SaveTo(const QString& path);

private:
    void Save();

    TestProtocol& protocol_;
    Notifier& notifier_;
    QPlainTextEdit* text_;
};

} // namespace corvane

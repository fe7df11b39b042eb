/*
 * Shows the test protocol in an editable, unwrapped monospace box and keeps box and protocol equal
 * in both directions, converting line endings on the way. Typing goes to TestProtocol::SetText,
 * and the protocol's TextChanged redraws the box. Each side compares before it writes, so a change
 * does not bounce back and forth. Clear acts on the protocol, and Save asks for a path and passes
 * it to SaveTo, which reports a failed write through the Notifier. Close only hides the window.
 */
#include "shell/ui/ProtocolWindow.h"

#include "common/Notifier.h"
#include "session/TestProtocol.h"
#include "widgets/EscapeClose.h"
#include "common/FileFolders.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

ProtocolWindow::ProtocolWindow(TestProtocol& protocol, Notifier& notifier, QWidget* parent)
    : QWidget(parent, Qt::Window), protocol_(protocol), notifier_(notifier)
{
    setObjectName(QStringLiteral("Protocoll"));
    setWindowTitle(QStringLiteral("Test Protocoll "));
    resize(720, 460);
    move(0, 0);

    auto* layout = new QVBoxLayout(this);
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("ProtocollText"));
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    text_->setFont(mono);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The box is filled before the textChanged connection below exists, so this first fill is not
    // written back to the protocol.
    text_->setPlainText(protocol_.Text());
    layout->addWidget(text_, 1);

    // The box shows line feeds only; the protocol keeps carriage return and line feed.
    connect(text_, &QPlainTextEdit::textChanged, this, [this] {
        QString typed = text_->toPlainText();
        // Each \n becomes \r\n: the box text "a\nb" is compared as "a\r\nb", and SetText runs only
        // when that differs from the protocol's text.
        typed.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        if (typed != protocol_.Text())
            protocol_.SetText(typed);
    });
    connect(&protocol_, &TestProtocol::TextChanged, this, [this](const QString& text) {
        QString shown = text;
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // A change that came from the box already equals the box after conversion, so the box is
        // left alone and the user's cursor stays put. Only changes made elsewhere reset the text
        // and move the cursor to the end.
        if (shown != text_->toPlainText()) {
            text_->setPlainText(shown);
            text_->moveCursor(QTextCursor::End);
        }
    });

    auto* row = new QHBoxLayout;
    auto* clear = new QPushButton(QStringLiteral("Clear"), this);
    clear->setObjectName(QStringLiteral("Command3"));
    auto* save = new QPushButton(QStringLiteral("Save to file"), this);
    save->setObjectName(QStringLiteral("Command4"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("Command1"));
    row->addWidget(clear);
    row->addWidget(save);
    row->addStretch();
    row->addWidget(close);
    layout->addLayout(row);

    connect(clear, &QPushButton::clicked, &protocol_, &TestProtocol::Clear);
    connect(save, &QPushButton::clicked, this, &ProtocolWindow::Save);
    // Hiding keeps the widget alive, so the main window's ShowSingle slot shows this same window,
    // with its text, the next time.
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    CloseOnEscape(this);
}

void ProtocolWindow::Save()
{
    // The proposed path is the protocol's save folder joined with a name made from the current
    // date and time plus ".log". The user can change both in the dialog.
    const QString proposed = QDir(TestProtocol::SaveFolder()).filePath(TestProtocol::ProposedFileName(QDateTime::currentDateTime())
                                                         + QStringLiteral(".log"));
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Test Protocoll"), proposed,
                                                      QStringLiteral("Log-files (*.log)"));
    // An empty path means the dialog was cancelled, so nothing is written.
    if (path.isEmpty())
        return;
    SaveTo(path);
}

bool ProtocolWindow::SaveTo(const QString& path)
{
    if (protocol_.Save(path))
        return true;
    // The text stays in the window; say so rather than let the user believe it was saved.
    notifier_.Message(QStringLiteral("The protocol could not be saved to %1.").arg(QDir::toNativeSeparators(path)));
    return false;
}

} // namespace corvane

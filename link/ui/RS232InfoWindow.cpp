/*
 * Shows two side-by-side group boxes for the ECU line, one for sending and one for receiving, each
 * holding a byte count label and a read-only monospaced line box. The constructor fills the counts
 * from the channel at once. It then follows the channel's ByteCountsChanged, LastSentLine and
 * LastReceivedLine signals, so the window stays current while it exists.
 */
#include "link/ui/RS232InfoWindow.h"

#include "common/NumberText.h"
#include "link/CommandChannel.h"
#include "widgets/EscapeClose.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace corvane {

namespace {

// Builds one framed pair and returns the new label and line box through the reference parameters,
// so the constructor can store them in its members. Both widgets are children of the frame, and
// the frame is a child of `parent`, so Qt deletes them with the window.
QGroupBox* MakeFrame(const QString& title, const QString& countName, const QString& lineName, QLabel*& count,
                     QLineEdit*& line, QWidget* parent)
{
    auto* frame = new QGroupBox(title, parent);
    auto* form = new QFormLayout(frame);
    count = new QLabel(QStringLiteral("0"), frame);
    count->setObjectName(countName);
    count->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line = new QLineEdit(frame);
    line->setObjectName(lineName);
    line->setReadOnly(true);
    line->setMinimumWidth(260);
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    line->setFont(mono);
    form->addRow(QStringLiteral("Bytes:"), count);
    form->addRow(QStringLiteral("Last line:"), line);
    return frame;
}

} // namespace

RS232InfoWindow::RS232InfoWindow(CommandChannel& channel, QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("RS232Info"));
    setWindowTitle(QStringLiteral("RS232 Info"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    layout->addWidget(MakeFrame(QStringLiteral("Sending"), QStringLiteral("BytesSent"), QStringLiteral("Sent"),
                                bytesSent_, sent_, this));
    layout->addWidget(MakeFrame(QStringLiteral("Receiving"), QStringLiteral("BytesRec"), QStringLiteral("Received"),
                                bytesRec_, received_, this));

    // The direct call below shows counts gathered before the window existed; without it both
    // labels would read 0 until the channel's next change.
    auto showCounts = [this](qint64 sent, qint64 received) {
        bytesSent_->setText(NumDigits(double(sent)));
        bytesRec_->setText(NumDigits(double(received)));
    };
    showCounts(channel.BytesSent(), channel.BytesReceived());
    // The window is the connection's context, so the lambda is no longer called once the window is
    // destroyed.
    connect(&channel, &CommandChannel::ByteCountsChanged, this, showCounts);
    // Lines longer than the box show from their start.
    auto show = [](QLineEdit* box, const QString& line) {
        box->setText(line);
        box->setCursorPosition(0);
    };
    // Each line connection uses its own box as context, so it ends with that box.
    connect(&channel, &CommandChannel::LastSentLine, sent_, [this, show](const QString& line) { show(sent_, line); });
    connect(&channel, &CommandChannel::LastReceivedLine, received_,
            [this, show](const QString& line) { show(received_, line); });
    CloseOnEscape(this);
}

} // namespace corvane

/*
 * Builds the About window: a white head panel with the emblem, title, version and serial label,
 * above a group with two hidden-entry fields and the protocol checkbox, and the tool buttons and
 * OK below. The window holds no logic of its own: OK, Return in either field, the two tool
 * buttons, showing and closing each become a signal, and callers read the fields or disable OK
 * through the small accessors. Each show the program requests clears both fields and the checkbox,
 * so earlier input never carries over.
 */
#include "shell/ui/AboutWindow.h"

#include "widgets/EscapeClose.h"
#include "shell/ui/PictureBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVersionNumber>

namespace corvane {

namespace {

// Sets the object name and hands the label back, so a label can be created, named and stored in
// one expression.
QLabel* Named(QLabel* label, const char* name)
{
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

AboutWindow::AboutWindow(QWidget* parent) : QWidget(parent, Qt::Dialog)
{
    setObjectName(QStringLiteral("frmAbout"));
    // An application with no name set falls back to the fixed title, used both in the caption and
    // in the head.
    const QString title = QApplication::applicationName().isEmpty() ? QStringLiteral("Corvane")
                                                                    : QApplication::applicationName();
    setWindowTitle(QStringLiteral("Info zu ") + title);
    setWindowModality(Qt::NonModal);

    auto* outer = new QVBoxLayout(this);
    // No side or top margin, so the head panel reaches the window's edges; the body sets its own
    // side margins.
    outer->setContentsMargins(0, 0, 0, 14);
    outer->setSpacing(12);

    // Head on a light panel: the emblem and the program's names.
    auto* headPanel = new QFrame(this);
    headPanel->setObjectName(QStringLiteral("AboutHead"));
    // The selector matches the object name, so the white background and border apply to the panel
    // itself and not to the labels inside it.
    headPanel->setStyleSheet(QStringLiteral("#AboutHead { background: #ffffff; border-bottom: 1px solid #d5dbe1; }"));
    auto* head = new QHBoxLayout(headPanel);
    head->setContentsMargins(22, 18, 22, 16);
    head->setSpacing(18);
    auto* logo = new PictureBox(QStringLiteral(":/shell/emblem.svg"), headPanel);
    logo->setObjectName(QStringLiteral("picIcon"));
    logo->setFixedSize(72, 72);
    head->addWidget(logo, 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->setSpacing(3);
    auto* lblTitle = Named(new QLabel(title, headPanel), "lblTitle");
    QFont titleFont = lblTitle->font();
    // Scaled from the inherited size rather than fixed, so the title follows the system font size.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.7);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblTitle->setStyleSheet(QStringLiteral("color: #123a66;"));
    // Missing parts of the version string show as 0: "2.1" gives "Version 2.1.0".
    const QVersionNumber version = QVersionNumber::fromString(QStringLiteral(CORVANE_VERSION));
    auto* lblVersion = Named(new QLabel(QStringLiteral("Version %1.%2.%3")
                                            .arg(version.majorVersion())
                                            .arg(version.minorVersion())
                                            .arg(version.microVersion()),
                                        headPanel),
                             "lblVersion");
    auto* lblDescription = Named(new QLabel(QStringLiteral("Corvane  ECU  Control"), headPanel), "lblDescription");
    lblDescription->setStyleSheet(QStringLiteral("color: #4a5a6a;"));
    serial_ = Named(new QLabel(QStringLiteral("SN:"), headPanel), "Label1");
    // Selectable so the serial number can be copied.
    serial_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont serialFont(QStringLiteral("DejaVu Sans Mono"));
    // The style hint lets Qt pick another monospace font when that family is not installed.
    serialFont.setStyleHint(QFont::Monospace);
    serial_->setFont(serialFont);
    names->addWidget(lblTitle);
    names->addWidget(lblVersion);
    names->addWidget(lblDescription);
    names->addSpacing(4);
    names->addWidget(serial_);
    head->addLayout(names, 1);
    outer->addWidget(headPanel);

    // Code and number fields, protocol display switch.
    auto* body = new QVBoxLayout;
    body->setContentsMargins(22, 0, 22, 0);
    body->setSpacing(12);
    auto* access = new QGroupBox(QStringLiteral("Modes and access"), this);
    auto* form = new QFormLayout(access);
    form->setContentsMargins(12, 10, 12, 10);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(8);
    code_ = new QLineEdit(access);
    code_->setObjectName(QStringLiteral("Text1"));
    code_->setEchoMode(QLineEdit::Password);
    code_->setPlaceholderText(QStringLiteral("mode code"));
    number_ = new QLineEdit(access);
    number_->setObjectName(QStringLiteral("Text2"));
    number_->setEchoMode(QLineEdit::Password);
    number_->setPlaceholderText(QStringLiteral("access number"));
    showCom_ = new QCheckBox(QStringLiteral("ShowCom"), access);
    showCom_->setObjectName(QStringLiteral("ShowCom"));
    showCom_->setToolTip(QStringLiteral("Show every line sent to and received from the ECU in the main window"));
    form->addRow(QStringLiteral("Code:"), code_);
    form->addRow(QStringLiteral("Number:"), number_);
    form->addRow(QString(), showCom_);
    body->addWidget(access);

    // Buttons: tools on the left, OK on the right.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* sysInfo = new QPushButton(QStringLiteral("&Systeminfo..."), this);
    sysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    auto* flash = new QPushButton(QStringLiteral("Command1"), this);
    flash->setObjectName(QStringLiteral("Command1"));
    flash->setToolTip(QStringLiteral("Start the firmware flashing tool romwriter"));
    // Kept in ok_ so SetReading can disable the button later.
    auto* ok = ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    ok->setMinimumWidth(96);
    buttons->addWidget(sysInfo);
    buttons->addWidget(flash);
    buttons->addStretch();
    buttons->addWidget(ok);
    body->addLayout(buttons);
    outer->addLayout(body);

    // The signal carries both field texts as they stand at the moment of the click.
    connect(ok, &QPushButton::clicked, this, [this] { Q_EMIT OkClicked(code_->text(), number_->text()); });
    connect(sysInfo, &QPushButton::clicked, this, &AboutWindow::SystemInfoClicked);
    connect(flash, &QPushButton::clicked, this, &AboutWindow::FlashToolClicked);
    // Return in either field is OK, as in a dialog; Escape closes.
    for (QLineEdit* field : {code_, number_})
        connect(field, &QLineEdit::returnPressed, ok, &QPushButton::click);
    CloseOnEscape(this);
    setMinimumWidth(460);
}

void AboutWindow::SetSerial(const QString& serial) { serial_->setText(QStringLiteral("SN:") + serial); }
QString AboutWindow::CodeText() const { return code_->text(); }
QString AboutWindow::NumberText() const { return number_->text(); }
bool AboutWindow::ShowComTicked() const { return showCom_->isChecked(); }
// Only OK is disabled; Return in a field still calls click(), which does nothing on a disabled
// button, so Return waits as well.
void AboutWindow::SetReading(bool reading) { ok_->setEnabled(!reading); }

void AboutWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show, such as a restore by the window system, keeps the input and emits no
    // Opened.
    if (event->spontaneous())
        return;
    code_->clear();
    number_->clear();
    showCom_->setChecked(false);
    code_->setFocus();
    Q_EMIT Opened();
}

void AboutWindow::closeEvent(QCloseEvent* event)
{
    // Emitted before the base handler, with the checkbox state as it stands when closing.
    Q_EMIT Closed(showCom_->isChecked());
    QWidget::closeEvent(event);
}

} // namespace corvane

#include "shell/ui/AboutWindow.h"

#include "shell/ui/PictureBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVersionNumber>

namespace corvane {

namespace {

QLabel* Named(QLabel* label, const char* name)
{
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

AboutWindow::AboutWindow(QWidget* parent) : QWidget(parent, Qt::Dialog)
{
    setObjectName(QStringLiteral("frmAbout"));
    const QString title = QApplication::applicationName().isEmpty() ? QStringLiteral("Corvane")
                                                                    : QApplication::applicationName();
    setWindowTitle(QStringLiteral("Info zu ") + title);
    setWindowModality(Qt::NonModal);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 18, 20, 14);
    outer->setSpacing(12);

    // Head: the emblem and the program's names.
    auto* head = new QHBoxLayout;
    head->setSpacing(16);
    auto* logo = new PictureBox(QStringLiteral(":/shell/logo.svg"), this);
    logo->setObjectName(QStringLiteral("picIcon"));
    logo->setFixedSize(216, 60);
    head->addWidget(logo, 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* lblTitle = Named(new QLabel(title, this), "lblTitle");
    QFont titleFont = lblTitle->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    const QVersionNumber version = QVersionNumber::fromString(QStringLiteral(CORVANE_VERSION));
    auto* lblVersion = Named(new QLabel(QStringLiteral("Version %1.%2.%3")
                                            .arg(version.majorVersion())
                                            .arg(version.minorVersion())
                                            .arg(version.microVersion()),
                                        this),
                             "lblVersion");
    auto* lblDescription = Named(new QLabel(QStringLiteral("Corvane  ECU  Control"), this), "lblDescription");
    lblDescription->setStyleSheet(QStringLiteral("color: #4a5a6a;"));
    serial_ = Named(new QLabel(QStringLiteral("SN:"), this), "Label1");
    serial_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    names->addWidget(lblTitle);
    names->addWidget(lblVersion);
    names->addWidget(lblDescription);
    names->addSpacing(6);
    names->addWidget(serial_);
    names->addStretch();
    head->addLayout(names, 1);
    outer->addLayout(head);

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    outer->addWidget(rule);

    // Code and number fields, protocol display switch.
    auto* form = new QFormLayout;
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(8);
    code_ = new QLineEdit(this);
    code_->setObjectName(QStringLiteral("Text1"));
    code_->setEchoMode(QLineEdit::Password);
    code_->setMaximumWidth(200);
    number_ = new QLineEdit(this);
    number_->setObjectName(QStringLiteral("Text2"));
    number_->setEchoMode(QLineEdit::Password);
    number_->setMaximumWidth(200);
    showCom_ = new QCheckBox(QStringLiteral("ShowCom"), this);
    showCom_->setObjectName(QStringLiteral("ShowCom"));
    showCom_->setToolTip(QStringLiteral("Show every line sent to and received from the ECU in the main window"));
    form->addRow(QStringLiteral("Code:"), code_);
    form->addRow(QStringLiteral("Number:"), number_);
    form->addRow(QString(), showCom_);
    outer->addLayout(form);

    // Buttons: tools on the left, OK on the right.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* sysInfo = new QPushButton(QStringLiteral("&Systeminfo..."), this);
    sysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    auto* flash = new QPushButton(QStringLiteral("Command1"), this);
    flash->setObjectName(QStringLiteral("Command1"));
    flash->setToolTip(QStringLiteral("Start the firmware flashing tool romwriter"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    ok->setMinimumWidth(96);
    buttons->addWidget(sysInfo);
    buttons->addWidget(flash);
    buttons->addStretch();
    buttons->addWidget(ok);
    outer->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, [this] { Q_EMIT OkClicked(code_->text(), number_->text()); });
    connect(sysInfo, &QPushButton::clicked, this, &AboutWindow::SystemInfoClicked);
    connect(flash, &QPushButton::clicked, this, &AboutWindow::FlashToolClicked);
    setMinimumWidth(500);
}

void AboutWindow::SetSerial(const QString& serial) { serial_->setText(QStringLiteral("SN:") + serial); }
QString AboutWindow::CodeText() const { return code_->text(); }
QString AboutWindow::NumberText() const { return number_->text(); }
bool AboutWindow::ShowComTicked() const { return showCom_->isChecked(); }

void AboutWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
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
    Q_EMIT Closed(showCom_->isChecked());
    QWidget::closeEvent(event);
}

} // namespace corvane

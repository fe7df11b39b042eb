// A port that cannot be opened says why in the main window's status line and beside its greyed
// option in the port setup: no such device, no permission (with the dialout steps), in use by a
// named process. The refusals are injected through the ECU port: a pseudo-terminal never
// refuses root.
#include "support/ScriptedPort.h"
#include "support/ShellFixture.h"

#include "link/ui/RS232SetupWindow.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>

namespace corvane::test {

class PortProblems : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // A file this test holds open stands for a device another process holds: the holder
        // found is this process.
        held_.setFileName(dir_.filePath("ttyUSB1"));
        ASSERT_TRUE(held_.open(QIODevice::WriteOnly));
        makePort_ = [this](const PortMap&) {
            auto port = std::make_unique<ScriptedPort>();
            port->devices = {{1, "/dev/ttyUSB0"}, {2, held_.fileName()}, {3, "/dev/ttyUSB2"}, {4, "/dev/ttyS0"}};
            port_ = port.get();
            return port;
        };
    }

    // Runs the program with COM1 on `device` refused as given.
    void StartWithCom1(PortError error, const QString& device)
    {
        ui_.reset();
        runtime_.reset();
        Build();
        port_->openErrors = {{1, error}};
        port_->devices[1] = device;
        Start({0, device});
    }

    QString Pid() const { return QString::number(QCoreApplication::applicationPid()); }

    QFile held_;
    ScriptedPort* port_ = nullptr;
};

TEST_F(PortProblems, StatusLineSaysWhyThePortCannotBeOpenedUntilItCan)
{
    struct Case {
        PortError error;
        QString device; // of COM1
        QStringList says;    // in the status line
        QStringList details; // in its tooltip
    } cases[] = {
        {PortError::NotFound, "/dev/ttyUSB0", {"No such device"}, {"no such device (/dev/ttyUSB0)", "plugged in"}},
        {PortError::PermissionDenied, "/dev/ttyUSB0", {"No permission: sudo adduser $USER dialout, re-login"},
         {"no permission to use /dev/ttyUSB0", "sudo adduser $USER dialout", "log out and in"}},
        {PortError::Busy, held_.fileName(), {"In use by ", "(PID " + Pid() + ")"}, {held_.fileName() + " is in use by"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.error));
        StartWithCom1(c.error, c.device);
        EXPECT_EQ(Text("StatusState"), "Cannot open port");
        const QString error = Text("StatusError");
        for (const QString& part : c.says)
            EXPECT_TRUE(error.contains(part)) << error.toStdString();
        const QString detail = Find<QLabel>("StatusError")->toolTip();
        for (const QString& part : c.details)
            EXPECT_TRUE(detail.contains(part)) << detail.toStdString();
        EXPECT_EQ(Text("ECU_Found"), "ECU not found on COM 1 !");
        if (c.error != PortError::PermissionDenied) {
            EXPECT_FALSE(error.contains("dialout"));
        }

        // The port opens again: connected, and the diagnosis is gone.
        port_->openErrors.clear();
        runtime_->Startup().Check();
        EXPECT_EQ(Text("StatusState"), "ECU connected");
        EXPECT_EQ(Text("StatusError"), "No errors");
    }
}

TEST_F(PortProblems, PortSetupGreysRefusedPortsWithTheReasonAndDescribesDevices)
{
    Preset("RS232", "ComPort", " 3");
    Build();
    port_->openErrors = {{1, PortError::PermissionDenied}, {2, PortError::Busy}, {4, PortError::NotFound}};
    for (int port = 1; port <= 4; ++port)
        runtime_->Ports().SetOverride(port, port_->devices.value(port));
    runtime_->Ports().SetInfoSource([](const QString& device) {
        if (device != "/dev/ttyUSB0")
            return PortDeviceInfo();
        return PortDeviceInfo{"FT232R USB UART", "FTDI", "A50285BI", 0x0403, 0x6001, true};
    });
    Start({3, "/dev/ttyUSB2"});
    auto* setup = static_cast<RS232SetupWindow*>(Main().ShowPortSetup());
    ASSERT_NE(setup, nullptr);
    auto option = [&](int port) { return setup->findChild<QAbstractButton*>(QStringLiteral("ComPort%1").arg(port)); };
    auto reason = [&](int port) { return setup->findChild<QLabel*>(QStringLiteral("ComReason%1").arg(port)); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !option(1)->isEnabled(); }, 5000));

    struct Case {
        int port;
        bool enabled;
        QString reason;
    } cases[] = {
        {1, false, "no permission: sudo adduser $USER dialout, re-login"},
        {2, false, "in use by "},
        {3, true, ""},
        {4, false, "no such device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        EXPECT_EQ(option(c.port)->isEnabled(), c.enabled);
        EXPECT_EQ(reason(c.port)->isVisibleTo(setup), !c.enabled);
        if (c.enabled) {
            EXPECT_TRUE(reason(c.port)->text().isEmpty());
        } else {
            EXPECT_TRUE(reason(c.port)->text().startsWith(c.reason)) << reason(c.port)->text().toStdString();
            EXPECT_FALSE(option(c.port)->toolTip().isEmpty()); // the whole diagnosis
        }
    }
    EXPECT_TRUE(reason(2)->text().endsWith("(PID " + Pid() + ")")) << reason(2)->text().toStdString();
    EXPECT_EQ(setup->findChild<QLabel*>("ComDevice1")->text(),
              "/dev/ttyUSB0 \u00b7 FT232R USB UART \u00b7 FTDI \u00b7 S/N A50285BI \u00b7 USB 0403:6001");
    EXPECT_EQ(setup->findChild<QLabel*>("ComDevice3")->text(), "/dev/ttyUSB2");

    // A probe of a port that cannot be opened says why after the "not found" text.
    port_->openErrors[3] = PortError::PermissionDenied;
    setup->findChild<QAbstractButton*>("Baud5")->click();
    const QString status = setup->findChild<QLabel*>("Status")->text();
    EXPECT_TRUE(status.startsWith("Error: Corvane ECU not found on COM 3, at  38400 Baud")) << status.toStdString();
    EXPECT_TRUE(status.contains("sudo adduser $USER dialout")) << status.toStdString();
}

} // namespace corvane::test

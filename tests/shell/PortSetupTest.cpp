// The port setup window against the virtual ECU on COM3, and the RS232 Info window.
#include "support/ShellFixture.h"
#include "support/Wait.h"

#include "common/AppSettings.h"
#include "link/ui/RS232SetupWindow.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace corvane::test {

class PortSetupFixture : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        Preset("Settings", "SerNo", ecu_.Serial());
        Build();
        // Ports 1 to 10 all point to devices that do not exist, then COM3 to the virtual ECU, and
        // the program starts on COM1, so the window opens on a failure.
        for (int port = 1; port <= 10; ++port)
            runtime_->Ports().SetOverride(port, QStringLiteral("/nonexistent/corvane-tty%1").arg(port));
        runtime_->Ports().SetOverride(3, ecu_.DevicePath());
        Start({0, QStringLiteral("/nonexistent/corvane-tty1")});
        setup_ = static_cast<RS232SetupWindow*>(Main().ShowPortSetup());
    }

    QAbstractButton* Option(const QString& name) { return setup_->findChild<QAbstractButton*>(name); }
    QString Status() { return setup_->findChild<QLabel*>("Status")->text(); }
    void Click(const QString& name) { QTest::mouseClick(Option(name), Qt::LeftButton); }
    // True only while a search is probing, with AutoDetect turned into a Stop button and the
    // status naming the port being tried.
    bool Searching() { return Option("AutoDetect")->text() == "Stop" && Status().startsWith("Trying Com"); }

    RS232SetupWindow* setup_ = nullptr;
};

TEST_F(PortSetupFixture, OpensWithTheCurrentChoiceAndDisablesMissingScannedPorts)
{
    ASSERT_NE(setup_, nullptr);
    EXPECT_EQ(setup_->windowTitle(), "Communication settings");
    // Timer1 stays stopped while the setup window is open.
    EXPECT_FALSE(runtime_->Timer1().isActive());
    EXPECT_TRUE(Option("ComPort1")->isChecked());
    EXPECT_TRUE(Option("Baud3")->isChecked());
    EXPECT_FALSE(Option("ComPort2")->isEnabled()); // scanned and missing
    EXPECT_TRUE(Option("ComPort3")->isEnabled());
    EXPECT_TRUE(Option("ComPort7")->isEnabled()); // never scanned
    EXPECT_EQ(Option("ComPort3")->text(), "COM3");
    EXPECT_EQ(setup_->findChild<QLabel*>("ComDevice3")->text(), ecu_.DevicePath());
    // Numbers carry one leading space, as in the stored " 1" and " 2400", which gives the two
    // spaces before 9600.
    EXPECT_EQ(Status(), "Error: Corvane ECU not found on COM 1, at  9600 Baud (no such device)");

    // Choosing an option probes it.
    Click("ComPort3");
    // The probe uses the checked Baud3, 9600.
    EXPECT_EQ(Status(), "Success !: Corvane ECU found on COM 3, Baudrate=  9600");
}

TEST_F(PortSetupFixture, AutoDetectFindsTheEcuAndCloseStoresAndReconnects)
{
    const int beeps = notifier_.beeps;
    Click("AutoDetect");
    EXPECT_TRUE(Option("ComPort3")->isChecked());
    EXPECT_TRUE(Option("Baud1")->isChecked()); // a pseudo-terminal answers at the first baud rate
    EXPECT_EQ(Status(), "Success !: Corvane ECU found on COM 3, Baudrate=  2400");
    EXPECT_GE(notifier_.beeps, beeps + 1);
    EXPECT_EQ(Option("AutoDetect")->text(), "AutoDetect");

    // Command1 stores port and baud with their leading space, reconnects the main line at 2400 and
    // sets Timer1 running again.
    Click("Command1");
    EXPECT_FALSE(setup_->isVisible());
    EXPECT_EQ(Stored("RS232", "ComPort"), " 3");
    EXPECT_EQ(Stored("RS232", "Baudrate"), " 2400");
    EXPECT_EQ(Text("ECU_Found"), "ECU connected on COM 3 --> OK");
    EXPECT_EQ(runtime_->EcuCOM().Baud(), 2400);
    EXPECT_TRUE(runtime_->Timer1().isActive());
    EXPECT_TRUE(Find<QLabel>("StatusPort")->text().startsWith("COM3"));
}

TEST_F(PortSetupFixture, StopButtonEndsTheSearchAndTheWindowStaysUsable)
{
    ecu_.SetSilent(true);
    // Once the search is probing, the button reads "Stop".
    WhenTrue(setup_, [this] { return Searching(); }, [this] { Click("AutoDetect"); });
    Click("AutoDetect");
    EXPECT_EQ(Status(), "Search stopped");
    EXPECT_EQ(Option("AutoDetect")->text(), "AutoDetect");
    EXPECT_TRUE(Option("ComPort5")->isEnabled());
    EXPECT_TRUE(setup_->isVisible());
    // The search is over but the window is still open, so Timer1 stays stopped.
    EXPECT_FALSE(runtime_->Timer1().isActive());
}

TEST_F(PortSetupFixture, ClosingTheWindowDuringTheSearchStopsItAndStoresNothing)
{
    ecu_.SetSilent(true);
    WhenTrue(setup_, [this] { return Searching(); }, [this] { setup_->close(); });
    Click("AutoDetect");
    EXPECT_FALSE(setup_->isVisible());
    // Closing mid-search keeps the stored COM1 and sets Timer1 running again.
    EXPECT_EQ(Stored("RS232", "ComPort"), " 1");
    EXPECT_TRUE(runtime_->Timer1().isActive());
}

TEST_F(ShellFixture, RS232InfoShowsByteCountsAndLastLinesAndComesUpForBlocks)
{
    Preset("Settings", "SerNo", ecu_.Serial());
    Start();
    QWidget* info = Main().ShowRS232Info();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->windowTitle(), "RS232 Info");
    // Closed at once, so only the block command below can bring it back.
    info->close();

    // The closed window still follows the traffic: last lines and byte counts are updated.
    Channel().SendCommand(QStringLiteral("1,RTY,1"));
    EXPECT_EQ(info->findChild<QLineEdit*>("Sent")->text(), "1,RTY,1");
    EXPECT_TRUE(info->findChild<QLineEdit*>("Received")->text().startsWith("1,HS,OK"));
    EXPECT_EQ(info->findChild<QLabel*>("BytesSent")->text(), QString::number(Channel().BytesSent()));
    EXPECT_EQ(info->findChild<QLabel*>("BytesRec")->text(), QString::number(Channel().BytesReceived()));
    EXPECT_GT(Channel().BytesReceived(), 0);

    EXPECT_FALSE(info->isVisible());
    // A block command shows the window again, where the plain command above did not.
    Channel().SendBlockCommand(QStringLiteral("1,SLO,1"));
    EXPECT_TRUE(info->isVisible());
}

} // namespace corvane::test

namespace corvane::test {

TEST_F(ShellFixture, ForceMeterPortWindowStoresOnlyItsPort)
{
    Preset("Settings", "SerNo", ecu_.Serial());
    Start();
    QWidget* window = ui_->ShowForceSetup();
    EXPECT_EQ(window->windowTitle(), "Force meter Communication settings");
    EXPECT_TRUE(window->findChild<QAbstractButton*>("ComPort2")->isChecked()); // the stored default
    window->findChild<QAbstractButton*>("ComPort5")->setChecked(true);
    QTest::mouseClick(window->findChild<QPushButton*>("Command1"), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    // Only the force meter's port changes; the ECU port keeps its stored " 1", and the instrument
    // settings take the new 5 at once.
    EXPECT_EQ(Stored("RS232", "ForceComPort"), " 5");
    EXPECT_EQ(Stored("RS232", "ComPort"), " 1");
    EXPECT_EQ(runtime_->Instruments().ForceComPort, 5);
}

} // namespace corvane::test

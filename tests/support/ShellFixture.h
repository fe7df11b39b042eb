#pragma once
// The windowed program over a temporary settings file and a virtual ECU on port 1, with the
// short timing profile.
#include "common/Notifier.h"
#include "support/TestTimings.h"
#include "common/SettingsStore.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "link/PortMap.h"
#include "link/SerialPort.h"
#include "shell/ShellRuntime.h"
#include "shell/StartupSequence.h"
#include "session/WorkingWindowHost.h"
#include "shell/ui/ShellUi.h"
#include "shell/ui/StartupWindow.h"
#include "sim/VirtualEcu.h"
#include "support/Printers.h"

#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace corvane::test {

class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        QString error;
        ASSERT_TRUE(ecu_.UseFixedPath(&error) && ecu_.Start(&error)) << error.toStdString();
    }

    void TearDown() override
    {
        ui_.reset();
        runtime_.reset();
    }

    QString SettingsPath() const { return dir_.filePath(QStringLiteral("corvane.ini")); }

    // Keys written before the program starts.
    void Preset(const QString& section, const QString& key, const QString& value)
    {
        QSettings file(SettingsPath(), QSettings::IniFormat);
        file.setValue(section + QLatin1Char('/') + key, value);
    }

    QString Stored(const QString& section, const QString& key) const
    {
        QSettings file(SettingsPath(), QSettings::IniFormat);
        return file.value(section + QLatin1Char('/') + key, QStringLiteral("<missing>")).toString();
    }

    // Builds the program; `device` goes to the stored ECU port (the virtual ECU by default).
    void Build()
    {
        // Live sessions are recorded into the test's own folder, never the user's.
        if (Stored(QStringLiteral("Live"), QStringLiteral("RecordFolder")) == QLatin1String("<missing>"))
            Preset(QStringLiteral("Live"), QStringLiteral("RecordFolder"), dir_.filePath(QStringLiteral("recordings")));
        runtime_ = std::make_unique<ShellRuntime>(notifier_, SettingsPath(), VirtualEcuTimings(), nullptr, makePort_);
        ui_ = std::make_unique<ShellUi>(*runtime_);
    }

    void Start(StartupOptions options = StartupOptions())
    {
        if (!runtime_)
            Build();
        if (options.device.isEmpty())
            options.device = ecu_.DevicePath();
        ui_->Start(options);
    }

    StartupWindow& Main() { return ui_->Main(); }
    CommandChannel& Channel() { return runtime_->Channel(); }
    WorkingWindowHost& Host() { return runtime_->Host(); }

    template <typename T = QWidget>
    T* Find(const QString& name)
    {
        return Main().findChild<T*>(name);
    }
    QString Text(const QString& label) { return Find<QLabel>(label)->text(); }

    QTemporaryDir dir_;
    sim::VirtualEcu ecu_;
    RecordingNotifier notifier_;
    std::unique_ptr<ShellRuntime> runtime_;
    std::unique_ptr<ShellUi> ui_;
    // Set before Build to run the program over a port of the test's making.
    CoreObjects::PortFactory makePort_;
};

} // namespace corvane::test

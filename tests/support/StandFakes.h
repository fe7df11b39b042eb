#pragma once
// Stand-ins for the test stand's ECU and instruments: a small engine that takes set points at
// once (or never), scripted meter readings, and a meter that takes its time.
#include "link/EcuIdentity.h"
#include "teststand/StandEcu.h"
#include "teststand/StandInstruments.h"

#include <QEventLoop>
#include <QMap>
#include <QStringList>
#include <QTimer>
#include <cmath>
#include <functional>
#include <utility>

namespace corvane::test {

class FakeStandEcu : public stand::StandEcu {
public:
    FakeStandEcu()
    {
        identity.EcuConnected = true;
        identity.EcuSerial = QStringLiteral("4711");
        identity.EcuType = QStringLiteral("TM07");
        identity.EcuHardware = QStringLiteral("ECU V2.3");
        params = {{QStringLiteral("Minimum RPM"), 33000}, {QStringLiteral("Maximum RPM"), 120000},
                  {QStringLiteral("Max-Thrust (N)"), 180}, {QStringLiteral("MaxTemp"), 750},
                  {QStringLiteral("MaxRpm"), 121000}, {QStringLiteral("MaxPump"), 3.2}};
    }

    stand::Exchanged Exchange(const QString& command) override
    {
        sent << command;
        if (beforeReply)
            beforeReply(command);
        stand::Exchanged result;
        if (silent) {
            comFailed = true;
            return result;
        }
        comFailed = false;
        const QStringList parts = command.split(u',');
        const QString m = parts.value(1);
        if (refused.contains(m)) {
            result.reply = ParseReply(QStringLiteral("1,HS,NA"));
            result.outcome = stand::Exchanged::Refused;
            return result;
        }
        QString reply = QStringLiteral("1,HS,OK");
        if (m == QLatin1String("RAC"))
            reply = QStringLiteral("1,HS,OK,%1,%2,%3,%4").arg(racRpm >= 0 ? racRpm : rpm).arg(egt).arg(pump).arg(state);
        else if (m == QLatin1String("RFI"))
            reply = QStringLiteral("1,HS,OK,%1,0,%2").arg(flow).arg(setRpm);
        else if (m == QLatin1String("RS1"))
            reply = QStringLiteral("1,HS,OK,0,0,%1").arg(rpm2);
        else if (m == QLatin1String("RSN"))
            reply = QStringLiteral("1,HS,OK,%1").arg(rsnSerial.isEmpty() ? identity.EcuSerial : rsnSerial);
        else if (m == QLatin1String("WRP")) {
            setRpm = parts.value(2).toDouble();
            if (follows)
                rpm = setRpm;
        } else if (m == QLatin1String("WPE")) {
            setRpm = std::round(33000 + (120000 - 33000) * parts.value(2).toDouble() / 100.0);
            if (follows)
                rpm = setRpm;
        }
        result.reply = ParseReply(reply);
        result.outcome = stand::Exchanged::Ok;
        return result;
    }
    bool ComFailed() const override { return comFailed; }
    Connection ConnectEcu() override
    {
        ++connects;
        identity.EcuConnected = !silent;
        comFailed = silent; // the probe is an exchange too
        if (!identity.EcuConnected)
            return Connection::None;
        if (!nextSerial.isEmpty()) // the device came back as another ECU
            identity.EcuSerial = std::exchange(nextSerial, QString());
        else
            return Connection::Connected;
        return Connection::AnotherEcu;
    }
    void CheckEcuIdentity() override {}
    EcuIdentity& Identity() override { return identity; }
    stand::StandParam FindParameter(const QString& f1, const QString& f2) const override
    {
        int index = 0;
        for (auto it = params.begin(); it != params.end(); ++it, ++index)
            if (it.key().contains(f1, Qt::CaseInsensitive) && it.key().contains(f2, Qt::CaseInsensitive))
                return {2, index, true};
        return {};
    }
    // `params` is the menu table; a good re-read takes the ECU's value from `ecuValues` when
    // it holds one for the parameter.
    bool ReadParameterValue(stand::StandParam param) override
    {
        sent << QStringLiteral("1,RPA,%1,%2").arg(param.menu).arg(param.par);
        comFailed = silent;
        if (silent || refused.contains(QStringLiteral("RPA")))
            return false;
        const QString name = std::next(params.begin(), param.par).key();
        if (ecuValues.contains(name))
            params[name] = ecuValues[name];
        return true;
    }
    std::optional<double> ParameterValue(stand::StandParam param) const override
    {
        return std::next(params.begin(), param.par).value();
    }
    void StoreSerial(const QString& serial) override { storedSerial = serial; }

    QStringList Sent(const QString& mnemonic) const { return sent.filter(QStringLiteral("1,") + mnemonic); }

    EcuIdentity identity;
    QMap<QString, double> params, ecuValues;
    QStringList sent;
    bool silent = false;
    QStringList refused; // mnemonics the ECU answers with an error status
    bool comFailed = false;
    bool follows = true; // the engine reaches every set point at once
    QString nextSerial;  // the next connection check finds another ECU with this serial number
    QString rsnSerial;   // the serial number RSN answers, when not the identity's
    double rpm = 0, racRpm = -1, setRpm = 0, egt = 20, pump = 0, state = 0, flow = 0, rpm2 = 0;
    int connects = 0;
    QString storedSerial;
    // Runs inside each exchange, before its reply (what a timer firing during the wait does).
    std::function<void(const QString&)> beforeReply;
};

class FakeInstruments : public stand::InstrumentSource {
public:
    std::optional<float> GetForce() override { return Read(force); }
    std::optional<float> GetNewForce() override { return Read(force); }
    std::optional<float> GetPressure() override { return Read(pressure); }
    std::optional<float> GetTorque() override { return Read(torque); }
    void Abort() override { ++aborts; }

    std::optional<float> force = 100.0f, pressure = 997.0f, torque = 0.0f;
    int delayMs = 0; // each read waits this long in the event loop
    int reads = 0, aborts = 0;

private:
    std::optional<float> Read(std::optional<float> value)
    {
        ++reads;
        if (delayMs > 0) {
            QEventLoop loop;
            QTimer::singleShot(delayMs, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return value;
    }
};

} // namespace corvane::test

#pragma once
// A scripted ECU behind the SerialPort interface: echoes every line and answers it from a
// table of replies by mnemonic, recording what it received and when. Replies arrive through the
// event loop, as from a real port. Parameters answer RPA from a small table that the fake
// LiveEcuAccess below also searches by name.
#include "common/NumberText.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "support/FakeSerialPort.h"
#include "live/LiveEcuAccess.h"

#include <QElapsedTimer>
#include <QMap>
#include <QVector>

namespace corvane::testing {

struct FakeParam {
    int menu;
    int par;
    QString name;
    double value;
};

class FakeEcuPort : public test::FakeSerialPort {
public:
    FakeEcuPort() { clock.start(); }

    QString Reply(const QString& line)
    {
        const QString mnemonic = line.section(u',', 1, 1);
        if (mnemonic == QLatin1String("RPA")) {
            const int menu = int(LeadingNumber(line.section(u',', 2, 2)));
            const int par = int(LeadingNumber(line.section(u',', 3, 3)));
            for (const FakeParam& p : params)
                if (p.menu == menu && p.par == par)
                    return QStringLiteral("1,HS,OK,") + GeneralNumber(p.value);
            return QStringLiteral("1,HS,OK,0");
        }
        if (replies.contains(mnemonic)) {
            QStringList& queue = replies[mnemonic];
            if (queue.size() > 1)
                return queue.takeFirst();
            return queue.first();
        }
        return QStringLiteral("1,HS,OK");
    }
    void SetParam(const QString& name, double value)
    {
        for (FakeParam& p : params)
            if (p.name == name)
                p.value = value;
    }
    // Lines received with these mnemonics only, in order.
    QStringList Received(const QStringList& mnemonics = {}) const
    {
        QStringList out;
        for (const QString& line : received)
            if (mnemonics.isEmpty() || mnemonics.contains(line.section(u',', 1, 1)))
                out.append(line);
        return out;
    }
    void ClearReceived()
    {
        received.clear();
        receivedAt.clear();
    }

    // Replies by mnemonic; with several, each is used once and the last one stays.
    QMap<QString, QStringList> replies;
    QVector<FakeParam> params;
    bool silent = false;
    QStringList received;
    QVector<qint64> receivedAt;
    QElapsedTimer clock;

protected:
    void OnLine(const QString& line) override
    {
        received.append(line);
        receivedAt.append(clock.elapsed());
        if (silent || line.isEmpty() || line.startsWith(u'0'))
            return;
        DeliverLater(line.toLatin1() + '\r' + Reply(line).toLatin1() + '\r');
    }
};

// Identity, mode bits and a parameter table over the fake port's parameters.
class FakeEcuAccess : public LiveEcuAccess {
public:
    FakeEcuAccess(CommandChannel& channel, FakeEcuPort& port) : channel_(channel), port_(port) {}

    void ReadIdentity() override { ++identityReads; }
    const EcuIdentity& Identity() const override { return identity; }
    ParamLocation FindParameter(const QString& a, const QString& b) const override
    {
        for (const FakeParam& p : port_.params)
            if (p.name.toUpper().contains(a.toUpper()) && p.name.toUpper().contains(b.toUpper()))
                return {p.menu, p.par};
        return {0, 0};
    }
    void ReadParameterValue(ParamLocation location) override
    {
        if (failReads)
            throw std::runtime_error("parameter read fault");
        const QString reply = channel_.SendCommand(QStringLiteral("1,RPA,") + NumText(location.menu)
                                                   + QLatin1Char(',') + NumText(location.par));
        channel_.ParseReply(reply);
        if (!reply.isEmpty() && channel_.RecError == 0)
            values_[location.menu * 1000 + location.par] = channel_.RecValue[3];
    }
    double ParameterValue(ParamLocation location) const override
    {
        return values_.value(location.menu * 1000 + location.par, 0.0);
    }
    int ModeBits() const override { return modeBits; }

    EcuIdentity identity;
    int modeBits = 1;
    int identityReads = 0;
    bool failReads = false;

private:
    CommandChannel& channel_;
    FakeEcuPort& port_;
    QMap<int, double> values_;
};

} // namespace corvane::testing

#pragma once
// The live window's view of the ECU without the program's menu table: identity, mode bits and
// a parameter table, searched by name in the scripted port's parameters and read from it
// through the channel.
#include "common/NumberText.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "live/LiveEcuAccess.h"
#include "support/ScriptedPort.h"

#include <QMap>
#include <stdexcept>

namespace corvane::test {

class FakeEcuAccess : public LiveEcuAccess {
public:
    FakeEcuAccess(CommandChannel& channel, ScriptedPort& port) : channel_(channel), port_(port) {}

    void ReadIdentity() override { ++identityReads; }
    const EcuIdentity& Identity() const override { return identity; }
    ParamLocation FindParameter(const QString& a, const QString& b) const override
    {
        for (const ScriptedParam& p : port_.params)
            if (p.name.toUpper().contains(a.toUpper()) && p.name.toUpper().contains(b.toUpper()))
                return {p.menu, p.par};
        return {0, 0};
    }
    void ReadParameterValue(ParamLocation location) override
    {
        if (failReads)
            throw std::runtime_error("parameter read fault");
        const Reply reply = channel_.SendCommand(QStringLiteral("1,RPA,") + NumText(location.menu)
                                                 + QLatin1Char(',') + NumText(location.par));
        if (const std::optional<double> value = reply.RecValue(3); reply.Good() && value)
            values_[location.menu * 1000 + location.par] = *value;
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
    ScriptedPort& port_;
    QMap<int, double> values_;
};

} // namespace corvane::test

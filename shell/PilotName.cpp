#include "shell/PilotName.h"

namespace corvane {

PilotNameCheck CheckPilotName(const QString& text)
{
    if (text.contains(QLatin1Char(',')))
        return {PilotNameCheck::HasComma, QStringLiteral("Name")};
    if (text.size() > kPilotNameMaxLength)
        return {PilotNameCheck::TooLong, text.left(kPilotNameMaxLength)};
    return {PilotNameCheck::Accepted, text};
}

QString PilotNameCommand(const QString& serial, const QString& name)
{
    return QStringLiteral("1,WSN,") + serial + QLatin1Char(',') + name;
}

} // namespace corvane

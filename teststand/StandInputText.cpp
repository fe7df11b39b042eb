/*
 * Picks the check for a typed test-stand field by comparing its member pointer with two fixed
 * lists: the "." form fields and the locale form fields.
 */
#include "teststand/StandInputText.h"

#include "common/NumberInput.h"

namespace corvane::stand {

QString InputRefusal(QString StandInputs::*member, const QString& text)
{
    for (QString StandInputs::*point : {&StandInputs::l, &StandInputs::i, &StandInputs::filter, &StandInputs::tolerance,
                                        &StandInputs::noOfSamples, &StandInputs::rpmSet, &StandInputs::rpmPerc})
        if (member == point)
            return PointFormNumber(text) ? QString() : PointFormRefusal(text);
    for (QString StandInputs::*local : {&StandInputs::ambientTemp, &StandInputs::ambientPressure,
                                        &StandInputs::ambientHumidity, &StandInputs::testStandFactor})
        if (member == local)
            return OperatorNumber(text) ? QString() : OperatorNumberRefusal(text);
    // A member in neither list, such as serialNumber or the sequencer texts, gets an empty refusal
    // and is taken as typed.
    return QString();
}

} // namespace corvane::stand

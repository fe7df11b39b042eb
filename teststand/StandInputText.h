#pragma once
// The rule each number field of the test stand is typed by.
#include "teststand/StandCycle.h"

#include <QString>

namespace corvane::stand {

// Why a text typed into a test-stand field is refused, in words that show the accepted form;
// empty when the text is taken. The measurement fields (lever arm, gear ratio, filter,
// tolerance, number of samples, speed and percentage set points) take the "." form in every
// locale; the ambient values and the test-stand factor take the operator's locale form; other
// fields are taken as typed.
QString InputRefusal(QString StandInputs::*member, const QString& text);

} // namespace corvane::stand

#pragma once
// A test protocol's rows as CSV: the columns it holds, headed by their names with units, the
// values as the protocol carries them ("." decimals; a value without reading is an empty
// field), and a leading comment line with the ambient values of the protocol header.
#include "teststand/StandProtocol.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace corvane::stand {

struct ProtocolCsv {
    QString text;             // UTF-8 when written; lines end with LF
    int rows = 0;
    QStringList chartMissing; // columns the thrust chart needs that the protocol lacks
    QList<RowValues> values;  // the rows as numbers; a column the protocol lacks reads 0 (or none;
                              // EGT and pump without a reading are NaN)
};

ProtocolCsv ProtocolToCsv(const QString& protocolText);

// The values the window measured, every column, as numbers in full ("." decimals; a figure
// without reading is an empty field), after a comment line with the ambient values in use and
// where they come from. Lines end with LF.
struct AmbientInUse {
    QString temperature, pressure, humidity; // as the window shows them
    QString source;                          // "fetched HH:mm for <place>", "typed by hand", ...
};
QString MeasuredCsv(const QList<RowValues>& rows, const AmbientInUse& ambient);

} // namespace corvane::stand

#pragma once
// A test protocol's rows as CSV: the columns it holds, headed by their names with units, the
// values as the protocol carries them ("." decimals; a value without reading is an empty
// field), and a leading comment line with the ambient values of the protocol header.
#include <QString>
#include <QStringList>

namespace corvane::stand {

struct ProtocolCsv {
    QString text;             // UTF-8 when written; lines end with LF
    int rows = 0;
    QStringList chartMissing; // columns the thrust chart needs that the protocol lacks
};

ProtocolCsv ProtocolToCsv(const QString& protocolText);

} // namespace corvane::stand

#include "session/TestProtocol.h"

#include "common/TextFile.h"

#include <QSaveFile>

namespace corvane {

void TestProtocol::SetText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    Q_EMIT TextChanged(text_);
}

void TestProtocol::AppendLine(const QString& line) { SetText(text_ + line + QStringLiteral("\r\n")); }

void TestProtocol::Clear()
{
    rowCount_ = 0;
    SetText(QString());
}

QString TestProtocol::ProposedFileName(const QDateTime& when)
{
    return when.toString(QStringLiteral("ddMMyy_HHmmss"));
}

bool TestProtocol::SaveToFile(const QString& path, const QString& text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = EncodeWindows1252(text + QStringLiteral("\r\n"));
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace corvane

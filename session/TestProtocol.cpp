/*
 * Holds the protocol text and two row counters, and every change to the text goes through SetText,
 * which emits TextChanged only when the text really differs. A row raises the unsaved count, and a
 * successful save clears it through MarkSaved.
 */
#include "session/TestProtocol.h"

#include "common/FileFolders.h"

#include "common/WholeFile.h"
#include "common/TextFile.h"



namespace corvane {

void TestProtocol::SetText(const QString& text)
{
    // Setting equal text emits nothing, so Clear on an already empty protocol sends no
    // TextChanged.
    if (text == text_)
        return;
    text_ = text;
    Q_EMIT TextChanged(text_);
}

void TestProtocol::AppendLine(const QString& line) { SetText(text_ + line + QStringLiteral("\r\n")); }

void TestProtocol::AppendRow(const QString& row)
{
    // Only the unsaved count moves here; rowCount_ changes only through SetRowCount and Clear.
    ++unsavedRows_;
    AppendLine(row);
}

bool TestProtocol::Save(const QString& path)
{
    if (!SaveToFile(path, text_))
        return false;
    MarkSaved();
    return true;
}

QString TestProtocol::SaveFolder() { return DefaultFileFolder(); }

void TestProtocol::Clear()
{
    rowCount_ = 0;
    unsavedRows_ = 0;
    SetText(QString());
}

QString TestProtocol::ProposedFileName(const QDateTime& when)
{
    return when.toString(QStringLiteral("ddMMyy_HHmmss"));
}

bool TestProtocol::SaveToFile(const QString& path, const QString& text)
{
    // The text is encoded with EncodeWindows1252 before the write.
    return WriteWholeFile(path, EncodeWindows1252(text + QStringLiteral("\r\n")));
}

} // namespace corvane

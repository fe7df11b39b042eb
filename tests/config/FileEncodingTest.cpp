// The program's files are 8-bit Windows-1252 text: every writer puts one byte per character
// ("°" is 0xB0, "ä" is 0xE4), and the readers take both such files and files an editor saved
// as UTF-8.
#include "common/TextFile.h"
#include "config/EcuFile.h"
#include "session/TestProtocol.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace corvane {
namespace {

const QString kText = QStringLiteral("Temp. 21 \u00b0C, M\u00e4rz");
const QByteArray kBytes = QByteArray("Temp. 21 \xb0" "C, M\xe4rz");

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(FileEncoding, EveryWriterPutsWindows1252Bytes)
{
    QTemporaryDir dir;
    const struct {
        const char* name;
        std::function<bool(const QString& path)> write;
    } writers[] = {
        {"configuration listing",
         [](const QString& path) {
             QString error;
             return SaveEcuFile(path, kText, &error);
         }},
        {"test protocol", [](const QString& path) { return TestProtocol::SaveToFile(path, kText); }},
    };
    for (const auto& writer : writers) {
        const QString path = dir.filePath(QString::fromLatin1(writer.name));
        ASSERT_TRUE(writer.write(path)) << writer.name;
        EXPECT_TRUE(FileBytes(path).startsWith(kBytes)) << writer.name << ": " << FileBytes(path).toHex().toStdString();
    }
}

TEST(FileEncoding, ReadersTakeWindows1252AndUtf8Files)
{
    const struct {
        const char* name;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"Windows-1252", kBytes, kText},
        {"UTF-8 from an editor", kText.toUtf8(), kText},
        {"plain ASCII", QByteArray("1,HS,OK"), QStringLiteral("1,HS,OK")},
        {"Windows-1252 that is no UTF-8", QByteArray("\xe4\xb0x"), QStringLiteral("\u00e4\u00b0x")},
        {"euro sign", QByteArray("\x80"), QStringLiteral("\u20ac")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeFileText(c.bytes), c.text) << c.name;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("edited.ecu"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kText.toUtf8() + "\r\n");
    file.close();
    QString text, error;
    ASSERT_TRUE(LoadEcuFile(path, &text, &error)) << error.toStdString();
    EXPECT_EQ(text, kText);
}

} // namespace
} // namespace corvane

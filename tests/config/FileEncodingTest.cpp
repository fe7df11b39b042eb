// The program's files are 8-bit Windows-1252 text: every writer puts one byte per character
// ("°" is 0xB0, "ä" is 0xE4), and the readers take both such files and files an editor saved
// as UTF-8.
#include "common/TextFile.h"
#include "config/EcuFile.h"
#include "flightlog/LogFile.h"
#include "session/TestProtocol.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace corvane {
namespace {

// kText and kBytes are the same words: kBytes is kText in Windows-1252, one byte per character,
// and the writer checks and the reader cases below compare against this pair.
const QString kText = QStringLiteral("Temp. 21 \u00b0C, M\u00e4rz");
// The literal is split after \xb0 because a C++ hex escape takes every hex digit that follows it,
// so "\xb0C" would be read as a single escape and lose the C.
const QByteArray kBytes = QByteArray("Temp. 21 \xb0" "C, M\xe4rz");

// An unopenable file gives an empty array. The startsWith check then fails and prints an empty hex
// dump instead of crashing.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each writer saves kText to its own file in the temporary directory. Only the start of the file
// is compared, so line ends or other bytes a writer appends after the text do not matter.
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
             // The error text is ignored here; the failure message names the writer instead.
             return SaveEcuFile(path, kText, &error);
         }},
        {"test protocol", [](const QString& path) { return TestProtocol::SaveToFile(path, kText); }},
    };
    for (const auto& writer : writers) {
        const QString path = dir.filePath(QString::fromLatin1(writer.name));
        ASSERT_TRUE(writer.write(path)) << writer.name;
        // The hex dump shows the bytes actually written, so a writer that put UTF-8 shows two
        // bytes where one was expected.
        EXPECT_TRUE(FileBytes(path).startsWith(kBytes)) << writer.name << ": " << FileBytes(path).toHex().toStdString();
    }
}

TEST(FileEncoding, ReadersTakeWindows1252AndUtf8Files)
{
    // Bytes that form valid UTF-8 decode as UTF-8; other bytes decode as Windows-1252. "\xe4\xb0x"
    // is not a valid UTF-8 sequence, so it takes the Windows-1252 path.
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
    // The saved file ends in CRLF, and the expected text has no line end, so LoadEcuFile must drop
    // it.
    file.write(kText.toUtf8() + "\r\n");
    file.close();
    QString text, error;
    ASSERT_TRUE(LoadEcuFile(path, &text, &error)) << error.toStdString();
    EXPECT_EQ(text, kText);
}


QByteArray Utf16(QStringEncoder::Encoding encoding, const QString& text)
{
    // WriteBom puts the byte-order mark before the encoded text, which is what lets the readers
    // recognise UTF-16.
    QStringEncoder encoder(encoding, QStringEncoder::Flag::WriteBom);
    return encoder.encode(text);
}

// Every reader takes a file an editor saved as UTF-16 with a byte-order mark, and refuses any
// other file that holds a NUL byte instead of reading it as text.
TEST(FileEncoding, ReadersDecodeUtf16AndRefuseOtherNulFiles)
{
    const QString listing = kText + QStringLiteral("\r\n'Idle' : 35");
    const QString log = QStringLiteral("1\t2\r\n3\t4");
    // The NUL cases give their lengths explicitly so the bytes after the NUL are kept. The split
    // before "5" keeps the 5 from being read as part of the octal escape.
    const struct {
        const char* name;
        QByteArray bytes;
        bool read;
    } files[] = {
        {"UTF-16 LE", Utf16(QStringEncoder::Utf16LE, listing), true},
        {"UTF-16 BE", Utf16(QStringEncoder::Utf16BE, listing), true},
        {"a NUL byte", QByteArray("Date: x\r\n'Idle' : 3\0" "5\r\n", 21), false},
        {"UTF-16 without its mark", QByteArray("'\0I\0", 4), false},
    };
    QTemporaryDir dir;
    for (const auto& file : files) {
        const QString path = dir.filePath(QStringLiteral("f.ecu"));
        QFile out(path);
        // Every case reuses one path, so Truncate keeps a shorter file from leaving the previous
        // case's bytes behind.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(file.bytes);
        out.close();
        QString text, error;
        EXPECT_EQ(LoadEcuFile(path, &text, &error), file.read) << file.name;
        if (file.read)
            EXPECT_EQ(text, listing.split(QStringLiteral("\r\n")).join(u'\n')) << file.name;
        else
            EXPECT_TRUE(error.contains(QStringLiteral("NUL"))) << file.name << error.toStdString();
    }

    // The flight log reader works on 8-bit lines: the same file in UTF-16 gives the same samples.
    const QString eightBit = dir.filePath(QStringLiteral("a.log"));
    const QString wide = dir.filePath(QStringLiteral("b.log"));
    const QString nul = dir.filePath(QStringLiteral("c.log"));
    for (const auto& [path, bytes] : {std::pair{eightBit, EncodeWindows1252(log)},
                                      std::pair{wide, Utf16(QStringEncoder::Utf16LE, log)},
                                      std::pair{nul, QByteArray("1\t2\0\r\n", 6)}}) {
        // Each QFile closes when its loop pass ends, so all three logs are complete on disk before
        // they are read.
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    FlightLogData expected, decoded, refused;
    // ReadLogFile returns an error message and an empty string on success.
    EXPECT_EQ(ReadLogFile(eightBit, &expected), QString());
    EXPECT_EQ(ReadLogFile(wide, &decoded), QString());
    // This guards against the equality check below passing only because both reads came back
    // empty.
    EXPECT_FALSE(expected.header.isEmpty() && expected.samples.isEmpty());
    EXPECT_EQ(decoded, expected);
    EXPECT_TRUE(ReadLogFile(nul, &refused).contains(QStringLiteral("NUL")));
}

} // namespace
} // namespace corvane

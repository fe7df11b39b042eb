/*
 * Creates the Courier text box that listings are shown in, named "InfoText", with wrapping off.
 * Its minimum width is the advance of `columns` 'x' characters; with a fixed-pitch font, every
 * character has that width.
 */
#include "config/ui/ListingText.h"

#include <QFont>
#include <QFontMetrics>
#include <QPlainTextEdit>

namespace corvane {

QPlainTextEdit* NewListingText(QWidget* parent, int columns, int minimumHeight, bool readOnly)
{
    auto* text = new QPlainTextEdit(parent);
    text->setObjectName(QStringLiteral("InfoText"));
    text->setReadOnly(readOnly);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont courier(QStringLiteral("Courier"));
    courier.setStyleHint(QFont::TypeWriter);
    courier.setFixedPitch(true);
    text->setFont(courier);
    text->setMinimumSize(QFontMetrics(courier).horizontalAdvance(QString(columns, u'x')), minimumHeight);
    return text;
}

} // namespace corvane

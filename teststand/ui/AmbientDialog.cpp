/*
 * Shows the stand's place and the ambient values typed by hand, each group with its own button.
 * TakePlace and TakeValues read their fields as locale numbers and check each against its range.
 * On success they store the result and the Choice and accept the dialog; on failure they write to
 * the status line and the dialog stays open. Cancel rejects and leaves Chosen at None, so the
 * caller reads Chosen first and then Place or the three texts.
 */
#include "teststand/ui/AmbientDialog.h"

#include "teststand/Correction.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::stand {

namespace {

// The object name lets each field be found by name.
QLineEdit* Field(const QString& name, const QString& text, QWidget* parent)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    return edit;
}

// The number in a field within [low, high], or nothing.
std::optional<double> InRange(const QLineEdit* edit, double low, double high)
{
    // A text LocaleNumber does not read as a number, or one outside the inclusive bounds, gives
    // nothing: latitude 90 passes, 90.5 does not.
    const std::optional<double> value = LocaleNumber(edit->text());
    if (!value || *value < low || *value > high)
        return std::nullopt;
    return value;
}

} // namespace

AmbientDialog::AmbientDialog(const std::optional<WeatherPlace>& place, const QString& temp, const QString& pressure,
                             const QString& humidity, QWidget* parent)
    : QDialog(parent)
{
    // The object name is what the style sheet's selector matches, so only the dialog itself, not
    // its child widgets, gets the dark ground.
    setObjectName(QStringLiteral("AmbientDialog"));
    setWindowTitle(QStringLiteral("Ambient values"));
    // The console's dark look comes with the parent's style sheet, light text included: the
    // dialog's own ground is dark too, so its texts stay readable.
    setStyleSheet(QStringLiteral("QDialog#AmbientDialog { background-color: #17191c; }"));
    auto* layout = new QVBoxLayout(this);

    auto* placeBox = new QGroupBox(QStringLiteral("Place of the stand (weather fetched for it)"), this);
    auto* placeForm = new QFormLayout(placeBox);
    // Without a stored place both fields start empty, and TakePlace refuses until both are filled
    // in.
    lat_ = Field(QStringLiteral("Latitude_Text"), place ? LocaleText(place->latitude) : QString(), placeBox);
    lon_ = Field(QStringLiteral("Longitude_Text"), place ? LocaleText(place->longitude) : QString(), placeBox);
    placeForm->addRow(QStringLiteral("Latitude (\u00B0, north +)"), lat_);
    placeForm->addRow(QStringLiteral("Longitude (\u00B0, east +)"), lon_);
    auto* fetch = new QPushButton(QStringLiteral("Keep place and fetch"), placeBox);
    fetch->setObjectName(QStringLiteral("FetchPlace_Command"));
    placeForm->addRow(fetch);
    layout->addWidget(placeBox);

    auto* valuesBox = new QGroupBox(QStringLiteral("Ambient values typed by hand"), this);
    auto* valuesForm = new QFormLayout(valuesBox);
    // The typed-values fields start with the values in use.
    temp_ = Field(QStringLiteral("TypedTemp_Text"), temp, valuesBox);
    pressure_ = Field(QStringLiteral("TypedPressure_Text"), pressure, valuesBox);
    humidity_ = Field(QStringLiteral("TypedHumidity_Text"), humidity, valuesBox);
    valuesForm->addRow(QStringLiteral("Temperature (\u00B0C)"), temp_);
    valuesForm->addRow(QStringLiteral("Pressure (mbar)"), pressure_);
    valuesForm->addRow(QStringLiteral("Humidity (%)"), humidity_);
    auto* use = new QPushButton(QStringLiteral("Use these values"), valuesBox);
    use->setObjectName(QStringLiteral("UseTyped_Command"));
    valuesForm->addRow(use);
    layout->addWidget(valuesBox);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("AmbientDialogStatus_Label"));
    status_->setWordWrap(true);
    layout->addWidget(status_);
    // Only Cancel is offered; the dialog is accepted through the two buttons of the groups.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    connect(fetch, &QPushButton::clicked, this, &AmbientDialog::TakePlace);
    connect(use, &QPushButton::clicked, this, &AmbientDialog::TakeValues);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void AmbientDialog::TakePlace()
{
    const std::optional<double> lat = InRange(lat_, -90, 90);
    const std::optional<double> lon = InRange(lon_, -180, 180);
    // Both values are checked before anything is stored, so a refused attempt leaves place_ and
    // chosen_ as they were.
    if (!lat || !lon) {
        status_->setText(QStringLiteral("The latitude must be a number from -90 to 90, the longitude one from -180 to 180."));
        return;
    }
    place_ = WeatherPlace{*lat, *lon};
    chosen_ = Choice::Place;
    accept();
}

void AmbientDialog::TakeValues()
{
    // The ranges match the ones ParseWeatherJson applies to the service's values.
    const std::optional<double> temp = InRange(temp_, -60, 60);
    const std::optional<double> pressure = InRange(pressure_, 300, 1100);
    const std::optional<double> humidity = InRange(humidity_, 0, 100);
    if (!temp || !pressure || !humidity) {
        status_->setText(QStringLiteral("Temperature -60 to 60 \u00B0C, pressure 300 to 1100 mbar, humidity 0 to 100 %: "
                                        "each a number."));
        return;
    }
    // The parsed numbers are stored again as LocaleText, not the field texts as typed.
    typed_ = {LocaleText(*temp), LocaleText(*pressure), LocaleText(*humidity)};
    chosen_ = Choice::Typed;
    accept();
}


} // namespace corvane::stand

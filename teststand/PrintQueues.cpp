/*
 * Asks CUPS for its queues, including each queue's default media and printable area, and hands PDF
 * files to a queue as jobs. The pure helpers choose a label printer and a report printer from the
 * resulting QueueList and build job titles and messages. Queues() marks whether CUPS answered at
 * all, and the pickers return nothing or a problem text when it did not. Submit's result holds the
 * job id CUPS gave, or CUPS's error text when the id is not positive.
 */
#include "teststand/PrintQueues.h"

#include "teststand/StandPrint.h"

#include <QFile>

#include <cups/cups.h>

namespace corvane::stand {

// Finds the first queue with exactly this name; the pointer refers into queues and is valid only
// while that list is unchanged.
const PrintQueue* QueueList::Find(const QString& name) const
{
    for (const PrintQueue& queue : queues)
        if (queue.name == name)
            return &queue;
    return nullptr;
}

bool IsLabelWriter(const PrintQueue& queue)
{
    return queue.makeAndModel.contains(QLatin1String("dymo"), Qt::CaseInsensitive)
        && queue.makeAndModel.contains(QLatin1String("labelwriter"), Qt::CaseInsensitive);
}

// With no known media, only the make and model decide. Otherwise a 62 × 100 mm label counts (62 <
// 105) and an A4 sheet, 210 × 297, does not.
bool HasLabelMedia(const PrintQueue& queue)
{
    if (!queue.media)
        return IsLabelWriter(queue);
    const QSizeF size = queue.media->size;
    return std::min(size.width(), size.height()) < 105;
}

// Two passes keep the original order within each group.
QList<PrintQueue> LabelPrinterOrder(const QList<PrintQueue>& queues)
{
    QList<PrintQueue> ordered;
    for (const PrintQueue& queue : queues)
        if (IsLabelWriter(queue))
            ordered << queue;
    for (const PrintQueue& queue : queues)
        if (!IsLabelWriter(queue))
            ordered << queue;
    return ordered;
}

QString NoPrintSystemText(const QString& reason)
{
    return QStringLiteral("The print system does not answer (%1).").arg(reason.isEmpty() ? QStringLiteral("no reason given") : reason);
}

// A configured name that is missing is reported as a problem rather than replaced by a
// LabelWriter; only an empty setting falls through to the first LabelWriter in list order.
LabelPrinterPick PickLabelPrinter(const QueueList& list, const QString& configured)
{
    if (!list.answered)
        return {QString(), NoPrintSystemText(list.reason)};
    if (!configured.isEmpty()) {
        if (list.Find(configured))
            return {configured, QString()};
        return {QString(), QStringLiteral("The label printer \"%1\" ([TestStand] LabelPrinter) is not a printer of this system; "
                                          "choose one beside DymoPrint.")
                               .arg(configured)};
    }
    for (const PrintQueue& queue : list.queues)
        if (IsLabelWriter(queue))
            return {queue.name, QString()};
    return {QString(), QStringLiteral("There is no label printer. Connect the LabelWriter and add it in the system's printer "
                                      "settings (or: lpadmin -p LabelWriter -E -v <device URI> -m lw450.ppd), then choose it "
                                      "beside DymoPrint.")};
}

// Empty when CUPS did not answer or no queue qualifies; the default queue wins even when it holds
// label media.
QString PickReportPrinter(const QueueList& list, const QString& last)
{
    if (!list.answered)
        return QString();
    if (!last.isEmpty() && list.Find(last))
        return last;
    for (const PrintQueue& queue : list.queues)
        if (queue.isDefault)
            return queue.name;
    for (const PrintQueue& queue : list.queues)
        if (!HasLabelMedia(queue))
            return queue.name;
    return QString();
}

QString ReportJobTitle(const PrintValues& values)
{
    return QStringLiteral("Corvane test report %1 %2").arg(values.serialNumber.trimmed(), values.when.toString(QStringLiteral("yyyy-MM-dd")));
}

QString LabelJobTitle(const PrintValues& values)
{
    return QStringLiteral("Corvane label %1 %2").arg(values.serialNumber.trimmed(), values.when.toString(QStringLiteral("yyyy-MM-dd")));
}

QString JobText(const QString& queue, const JobResult& job, bool queueStopped)
{
    QString text = QStringLiteral("%1, job %2").arg(queue).arg(job.jobId);
    if (queueStopped)
        text += QStringLiteral(" (the printer is stopped: the job waits until it is started again)");
    return text;
}

namespace {

QString LastCupsError()
{
    const char* text = cupsLastErrorString();
    // An empty or null CUPS message is replaced by the numeric status.
    return text && *text ? QString::fromLocal8Bit(text) : QStringLiteral("error %1").arg(int(cupsLastError()));
}

QString Option(const cups_dest_t& dest, const char* name)
{
    // An option the destination lacks comes back from cupsGetOption as null, which gives an empty
    // text.
    return QString::fromUtf8(cupsGetOption(name, dest.num_options, dest.options));
}

// The queue's default media-col: size and margins in hundredths of a millimetre. (The media
// size lookup by name picks the wrong entry for driver-made sizes such as the LabelWriter's.)
std::optional<MediaArea> DefaultMedia(cups_dest_t* dest)
{
    cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    if (!info)
        return std::nullopt;
    std::optional<MediaArea> media;
    ipp_attribute_t* col = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "media-col");
    if (ipp_t* values = col ? ippGetCollection(col, 0) : nullptr) {
        auto integer = [values](const char* name, ipp_t* in = nullptr) {
            ipp_attribute_t* a = ippFindAttribute(in ? in : values, name, IPP_TAG_INTEGER);
            // IPP sizes are in hundredths of a millimetre, so 5400 becomes 54 mm; a missing margin
            // counts as 0.
            return a ? ippGetInteger(a, 0) / 100.0 : 0.0;
        };
        ipp_attribute_t* sizeAttr = ippFindAttribute(values, "media-size", IPP_TAG_BEGIN_COLLECTION);
        ipp_t* size = sizeAttr ? ippGetCollection(sizeAttr, 0) : nullptr;
        const double w = size ? integer("x-dimension", size) : 0, l = size ? integer("y-dimension", size) : 0;
        // The printable area is the size less the margins. For example 54 × 101 mm with 1 mm
        // margins gives a 52 × 99 rectangle at (1, 1).
        if (w > 0 && l > 0) {
            const double left = integer("media-left-margin"), right = integer("media-right-margin");
            const double top = integer("media-top-margin"), bottom = integer("media-bottom-margin");
            media = MediaArea{QSizeF(w, l), QRectF(left, top, w - left - right, l - top - bottom)};
        }
    }
    cupsFreeDestInfo(info);
    return media;
}

class CupsPrintSystem : public PrintSystem {
public:
    QueueList Queues() override
    {
        QueueList list;
        cups_dest_t* dests = nullptr;
        const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        // Zero destinations with no error above the OK range is a real empty list and counts as
        // answered; only zero with an error status means CUPS failed.
        if (count == 0 && cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
            list.reason = QStringLiteral("CUPS at %1: %2").arg(QString::fromUtf8(cupsServer()), LastCupsError());
            cupsFreeDests(count, dests);
            return list;
        }
        list.answered = true;
        for (int i = 0; i < count; ++i) {
            cups_dest_t& dest = dests[i];
            if (dest.instance)
                continue; // an instance is the same queue with other options
            PrintQueue queue;
            queue.name = QString::fromUtf8(dest.name);
            queue.makeAndModel = Option(dest, "printer-make-and-model");
            queue.isDefault = dest.is_default != 0;
            // "5" is the IPP printer-state value for stopped.
            queue.stopped = Option(dest, "printer-state") == QLatin1String("5");
            queue.media = DefaultMedia(&dest);
            list.queues << queue;
        }
        cupsFreeDests(count, dests);
        return list;
    }

    JobResult Submit(const QString& queue, const QString& pdfPath, const QString& title, int copies) override
    {
        cups_option_t* options = nullptr;
        int count = 0;
        // The copies option is added only above one, so a single copy leaves the queue's own
        // default in place.
        if (copies > 1)
            count = cupsAddOption("copies", QByteArray::number(copies).constData(), count, &options);
        const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.toUtf8().constData(), QFile::encodeName(pdfPath).constData(),
                                       title.toUtf8().constData(), count, options);
        cupsFreeOptions(count, options);
        JobResult result;
        result.jobId = job;
        // CUPS gives 0 for a refused job; its last error text is captured at once, before any
        // other CUPS call can replace it.
        if (job <= 0)
            result.reason = LastCupsError();
        return result;
    }
};

} // namespace

// Each call returns a new system with no state of its own; each Queues() call asks CUPS again.
std::unique_ptr<PrintSystem> MakeCupsPrintSystem() { return std::make_unique<CupsPrintSystem>(); }

} // namespace corvane::stand

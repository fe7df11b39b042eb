#include "link/PortSearch.h"

#include "link/SerialPort.h"

namespace corvane {

bool IsProbeAnswer(const QString& answer)
{
    // "1,HS,DF" and its carriage return: drop the address and comma, and the terminator.
    if (answer.size() < 2)
        return false;
    return answer.mid(2).chopped(answer.size() > 2 ? 1 : 0) == QLatin1String("HS,DF");
}

PortProber::PortProber(std::unique_ptr<SerialPort> port, int portNumber, QList<qint32> bauds, const Timings& timings,
                       QObject* parent)
    : QObject(parent), port_(std::move(port)), portNumber_(portNumber), bauds_(std::move(bauds)), timings_(timings)
{
    // The waits of ProbeEcu: the flush after opening, the settle time and the flush before the
    // first two empty commands, their answer time and the flush that drops what they produced,
    // and the answer time of the third.
    steps_ = {{timings_.flushSettleMs, Action::Discard},
              {timings_.probeSettleMs + timings_.flushSettleMs, Action::Discard},
              {0, Action::Return},
              {0, Action::Return},
              {timings_.probeAnswerMs + timings_.flushSettleMs, Action::Discard},
              {0, Action::Return},
              {timings_.probeAnswerMs, Action::Collect}};
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (next_)
            (this->*next_)();
    });
}

PortProber::~PortProber()
{
    if (port_->IsOpen())
        port_->Close();
}

void PortProber::After(int ms, void (PortProber::*next)())
{
    next_ = next;
    timer_.start(std::max(0, ms));
}

void PortProber::Start(int delayMs) { After(delayMs, &PortProber::NextProbe); }

void PortProber::Stop()
{
    stopped_ = true;
    if (!probing_ && !done_) {
        timer_.stop();
        Finish();
    }
}

void PortProber::Abort()
{
    stopped_ = true;
    timer_.stop();
    if (!done_)
        Finish();
}

void PortProber::NextProbe()
{
    ++index_;
    if (stopped_ || index_ >= bauds_.size()) {
        Finish();
        return;
    }
    probing_ = true;
    ++probes_;
    Q_EMIT ProbeStarted(portNumber_, index_);
    if (!port_->Open(portNumber_, bauds_.at(index_))) {
        const PortDiagnosis why = DiagnoseOpen(*port_);
        if (why.error == PortError::Busy) {
            // Another program has it: every further rate would fail the same way, and the
            // program that holds it is not disturbed again.
            skip_ = why;
            probing_ = false;
            Q_EMIT Skipped(portNumber_, index_, why);
            Finish();
            return;
        }
        EndProbe(false);
        return;
    }
    step_ = 0;
    answer_.clear();
    After(steps_.front().waitMs, &PortProber::RunSteps);
}

void PortProber::RunSteps()
{
    while (step_ < steps_.size()) {
        switch (steps_[step_].action) {
        case Action::Discard: port_->DiscardInput(); break;
        case Action::Return: port_->Write(QByteArrayLiteral("\r")); break;
        case Action::Collect:
            for (auto c = port_->TakeChar(); c; c = port_->TakeChar())
                answer_ += QChar(uchar(*c));
            break;
        }
        ++step_;
        if (step_ < steps_.size() && steps_[step_].waitMs > 0) {
            After(steps_[step_].waitMs, &PortProber::RunSteps);
            return;
        }
    }
    EndProbe(IsProbeAnswer(answer_));
}

void PortProber::EndProbe(bool found)
{
    port_->Close();
    probing_ = false;
    if (found)
        foundIndex_ = index_;
    Q_EMIT ProbeEnded(portNumber_, index_, found);
    if (found || stopped_ || index_ + 1 >= bauds_.size()) {
        Finish();
        return;
    }
    After(timings_.searchPauseMs, &PortProber::NextProbe);
}

void PortProber::Finish()
{
    if (done_)
        return;
    done_ = true;
    probing_ = false;
    if (port_->IsOpen())
        port_->Close();
    Q_EMIT Finished(portNumber_);
}

} // namespace corvane

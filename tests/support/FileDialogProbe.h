#pragma once
// Drives the modal file dialogs a window opens, as an operator would: `act` gets each new file
// dialog once (it may fill it in and accept); a message box raised meanwhile is recorded and
// answered "No", and a dialog still open after that is cancelled.
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace corvane::test {

class FileDialogProbe : public QObject {
public:
    explicit FileDialogProbe(std::function<void(QFileDialog&)> act) : act_(std::move(act))
    {
        timer_.setInterval(20);
        connect(&timer_, &QTimer::timeout, this, &FileDialogProbe::Poll);
        timer_.start();
    }

    QStringList folders;   // the folder each dialog started in
    QStringList questions; // texts of the message boxes

private:
    void Poll()
    {
        QMessageBox* box = nullptr;
        QFileDialog* dialog = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible())
                continue;
            if (auto* b = qobject_cast<QMessageBox*>(top))
                box = b;
            else if (auto* d = qobject_cast<QFileDialog*>(top))
                dialog = d;
        }
        if (box) {
            questions << box->text();
            if (QAbstractButton* no = box->button(QMessageBox::No))
                no->click();
            else
                box->reject();
            return;
        }
        if (!dialog)
            return;
        if (dialog == acted_) {
            dialog->reject();
            return;
        }
        acted_ = dialog;
        folders << dialog->directory().absolutePath();
        // Outside this tick: what `act` opens (an overwrite question) waits in an event loop of
        // its own, which this timer must still reach.
        QTimer::singleShot(0, this, [this, target = QPointer<QFileDialog>(dialog)] {
            if (target)
                act_(*target);
        });
    }

    std::function<void(QFileDialog&)> act_;
    QPointer<QFileDialog> acted_;
    QTimer timer_;
};

} // namespace corvane::test

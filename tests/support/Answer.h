#pragma once
// Answers the questions windows ask in modal boxes, from inside the box's own event loop.
#include "support/Wait.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <memory>
#include <vector>

namespace corvane::test {

// Clicks the buttons of `answers` in turn on the modal message boxes named `name`, one box
// each, as soon as each box is open; their texts go to `texts` when given. A box that never
// comes leaves the test to fail on its checks.
inline void Answer(QObject* context, const QString& name, std::vector<QMessageBox::StandardButton> answers,
                   QStringList* texts = nullptr)
{
    if (answers.empty())
        return;
    auto answered = std::make_shared<QPointer<QWidget>>();
    const QMessageBox::StandardButton button = answers.front();
    answers.erase(answers.begin());
    WhenTrue(context, [name] {
        const QWidget* modal = QApplication::activeModalWidget();
        return modal && modal->objectName() == name;
    }, [context, name, button, answers, texts] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box->objectName() != name)
            return;
        if (texts)
            texts->append(box->text());
        QPointer<QMessageBox> done(box);
        if (QAbstractButton* b = box->button(button))
            b->click();
        // The next answer waits for the next box (this one may still be on the stack a moment).
        if (!answers.empty())
            WhenTrue(context, [done] {
                const QWidget* modal = QApplication::activeModalWidget();
                return !done || (modal && modal != done.data());
            }, [context, name, answers, texts] { Answer(context, name, answers, texts); }, 5000);
    }, 5000);
}

inline void Answer(QObject* context, const QString& name, QMessageBox::StandardButton button, QStringList* texts = nullptr)
{
    Answer(context, name, std::vector<QMessageBox::StandardButton>{button}, texts);
}

// Closes `window`, answering Discard to a save question it asks (any other dialog is
// rejected), so that a window with unsaved data still goes.
inline void CloseAnswering(QWidget* window)
{
    WhenTrue(window, [] { return QApplication::activeModalWidget() != nullptr; }, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->button(QMessageBox::Discard))
            box->button(QMessageBox::Discard)->click();
        else if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    }, 3000);
    window->close();
}

} // namespace corvane::test

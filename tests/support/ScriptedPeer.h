#pragma once
// A scripted far end on a pseudo-terminal: each line it receives (ended by CR) is looked up in
// a script and the scripted bytes are written back. Runs on the caller's thread through a
// socket notifier, so it answers while the code under test waits in its event loop.
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>

class QSocketNotifier;

class ScriptedPeer : public QObject {
    Q_OBJECT
public:
    ScriptedPeer();
    ~ScriptedPeer() override;
    bool IsOpen() const { return master_ >= 0; }
    QString DevicePath() const { return path_; }
    // Bytes written back when `line` arrives (without its CR). Unscripted lines get nothing.
    void On(const QString& line, const QByteArray& answer) { script_.insert(line, answer); }
    QStringList Received() const { return received_; }

private:
    void ReadMaster();
    int master_ = -1;
    int slave_ = -1;
    QString path_;
    QSocketNotifier* notifier_ = nullptr;
    QByteArray pending_;
    QHash<QString, QByteArray> script_;
    QStringList received_;
};

/*
 * Runs a helper program through QProcess, handing its output and its end to the owner's two
 * callbacks, and offers functions to find a program or start another editor. The callbacks are
 * looked up at the moment of each event, so they can be set after construction, but a failing
 * Start may call onFinished before it returns. A program that is still starting counts as running
 * throughout.
 */
#include "platform/server_process.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace quillet {

struct ServerProcess::Pipes {
    QProcess process;
};

ServerProcess::ServerProcess() : pipes(std::make_unique<Pipes>())
{
    QProcess& process = pipes->process;
    process.setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] {
        // The view given to onOutput points into these bytes and ends with them, so the receiver
        // must copy what it keeps. A chunk can stop anywhere, even inside a UTF-8 character.
        const QByteArray bytes = pipes->process.readAllStandardOutput();
        if (onOutput && !bytes.isEmpty())
            onOutput(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    });
    QObject::connect(&process, &QProcess::finished, [this] {
        if (onFinished)
            onFinished();
    });
    QObject::connect(&process, &QProcess::errorOccurred, [this](QProcess::ProcessError error) {
        // A program that never started has no "finished" of its own.
        if (error == QProcess::FailedToStart && onFinished)
            onFinished();
    });
}

ServerProcess::~ServerProcess()
{
    // Its handlers belong to an owner that is going away too.
    pipes->process.disconnect();
    Kill();
}

bool ServerProcess::Start(const std::string& program, const std::vector<std::string>& arguments)
{
    QStringList list;
    for (const std::string& argument : arguments)
        list << QString::fromStdString(argument);
    pipes->process.start(QString::fromStdString(program), list, QIODevice::ReadWrite);
    // start() does not wait, so true may only mean "still starting"; a later failure arrives
    // through errorOccurred.
    return pipes->process.state() != QProcess::NotRunning;
}

bool ServerProcess::Running() const
{
    return pipes->process.state() != QProcess::NotRunning;
}

void ServerProcess::Write(const std::string& bytes)
{
    // Bytes for a program that is not running are dropped.
    if (Running())
        pipes->process.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

void ServerProcess::Kill()
{
    if (pipes->process.state() == QProcess::NotRunning)
        return;
    // SIGKILL cannot be ignored, so the wait that reaps the process is short.
    pipes->process.kill();
    // The wait can deliver the finished signal, so onFinished may run inside Kill; the destructor
    // avoids that by disconnecting first.
    pipes->process.waitForFinished(1000);
}

std::string FindProgram(const std::string& name)
{
    return QStandardPaths::findExecutable(QString::fromStdString(name)).toStdString();
}

int CurrentProcessId()
{
    return static_cast<int>(QCoreApplication::applicationPid());
}

bool StartEditorProcess(const std::vector<std::string>& arguments)
{
    QStringList list;
    for (const std::string& argument : arguments)
        list << QString::fromStdString(argument);
    // The path of the running executable is used, so the search path plays no part.
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), list);
}

}  // namespace quillet

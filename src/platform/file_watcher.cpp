#include "platform/file_watcher.h"

#include "platform/form.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

namespace quillet {

struct TFileWatcher::Watcher {
    QFileSystemWatcher system;
    QTimer settle;
    QString file;
    std::function<void()> onChange;

    // A file replaced by a rename, or deleted, drops out of the watch: it is watched again
    // once it is back.
    void Rewatch()
    {
        if (!file.isEmpty() && !system.files().contains(file) && QFileInfo::exists(file))
            system.addPath(file);
    }
};

TFileWatcher::TFileWatcher() : watcher(std::make_unique<Watcher>())
{
    // Long enough to take in a program's write in several pieces, short enough to feel at once.
    watcher->settle.setSingleShot(true);
    watcher->settle.setInterval(200);
    auto changed = [this](const QString&) {
        watcher->Rewatch();
        watcher->settle.start();
    };
    QObject::connect(&watcher->system, &QFileSystemWatcher::fileChanged, changed);
    QObject::connect(&watcher->system, &QFileSystemWatcher::directoryChanged, changed);
    QObject::connect(&watcher->settle, &QTimer::timeout, [this] {
        if (watcher->onChange)
            RunHandler(watcher->onChange);
    });
}

TFileWatcher::~TFileWatcher() = default;

void TFileWatcher::Watch(const std::string& path)
{
    const QStringList watched = watcher->system.files() + watcher->system.directories();
    if (!watched.isEmpty())
        watcher->system.removePaths(watched);
    watcher->file.clear();
    if (path.empty())
        return;
    const QFileInfo info(QFile::decodeName(QByteArray::fromStdString(path)));
    watcher->file = info.absoluteFilePath();
    if (info.absoluteDir().exists())
        watcher->system.addPath(info.absolutePath());
    watcher->Rewatch();
}

void TFileWatcher::SetOnChange(std::function<void()> handler)
{
    watcher->onChange = std::move(handler);
}

bool ModalDialogOpen()
{
    return QApplication::activeModalWidget() != nullptr;
}

}  // namespace quillet

/*
 * Gathers the built-in pictures whose file name matches the given name into one icon and sets it
 * for the whole application.
 */
#include "platform/icon.h"

#include <QApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QIcon>

namespace quillet {

bool SetApplicationIcon(const std::string& name)
{
    const QString applicationName = QString::fromStdString(name);
    // Set before the search, so it holds even when no picture is found and the result is false.
    QGuiApplication::setDesktopFileName(applicationName);
    const QString fileName = applicationName + QStringLiteral(".png");
    QIcon icon;
    // Each picture's size is read from the picture itself.
    QDirIterator pictures(QStringLiteral(":/icons"), QDirIterator::Subdirectories);
    while (pictures.hasNext()) {
        const QString path = pictures.next();
        if (QFileInfo(path).fileName() == fileName)
            icon.addFile(path);
    }
    if (icon.isNull())
        return false;
    QApplication::setWindowIcon(icon);
    return true;
}

}  // namespace quillet

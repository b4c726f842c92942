#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QObject>

namespace quillet {

namespace {

std::string inProcess;
std::function<void()> changed;
QMetaObject::Connection connection;

// The off-screen platform has no clipboard of a desktop to share.
QClipboard* DesktopClipboard()
{
    if (qGuiApp == nullptr || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return nullptr;
    return QGuiApplication::clipboard();
}

void Connect()
{
    QClipboard* clipboard = DesktopClipboard();
    if (clipboard == nullptr || connection)
        return;
    connection = QObject::connect(clipboard, &QClipboard::dataChanged, [] {
        if (changed)
            changed();
    });
}

}  // namespace

std::string ClipboardText()
{
    if (QClipboard* clipboard = DesktopClipboard())
        return clipboard->text().toStdString();
    return inProcess;
}

bool ClipboardHasText()
{
    if (QClipboard* clipboard = DesktopClipboard()) {
        const QMimeData* data = clipboard->mimeData();
        return data != nullptr && data->hasText() && !data->text().isEmpty();
    }
    return !inProcess.empty();
}

void SetClipboardText(const std::string& text)
{
    if (QClipboard* clipboard = DesktopClipboard()) {
        clipboard->setText(QString::fromStdString(text));
        return;
    }
    inProcess = text;
    if (changed)
        changed();
}

void SetClipboardHandler(std::function<void()> handler)
{
    changed = std::move(handler);
    Connect();
}

}  // namespace quillet

/*
 * Text goes through Qt's clipboard when there is a desktop one, and through a string held here
 * otherwise. The one stored handler hears of changes through Qt's signal in the first case, and by
 * a direct call from SetClipboardText in the second.
 */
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
    // Without a desktop clipboard nothing is connected, and a later SetClipboardHandler tries
    // again. Once made, the connection stays: its lambda reads `changed` at each signal, so a new
    // handler replaces the old one without a second connection.
    QClipboard* clipboard = DesktopClipboard();
    if (clipboard == nullptr || connection)
        return;
    connection = QObject::connect(clipboard, &QClipboard::dataChanged, [] {
        if (changed)
            changed();
    });
}

}  // namespace

std::optional<std::string> ClipboardText()
{
    QClipboard* clipboard = DesktopClipboard();
    if (clipboard == nullptr)
        return inProcess;
    const QMimeData* data = clipboard->mimeData();
    // No data counts as empty text; nullopt is kept for text that the decoding damaged.
    if (data == nullptr)
        return std::string();
    // Most programs offer the text's bytes as well; X11's UTF8_STRING reaches us only
    // decoded, each byte that is no UTF-8 turned into U+FFFD.
    const QByteArray bytes = data->data(QStringLiteral("text/plain;charset=utf-8"));
    if (!bytes.isEmpty() && !clipboard->ownsClipboard())
        return bytes.toStdString();
    const QString text = data->text();
    // In the program's own text a U+FFFD is a real character, so only foreign text is refused for
    // it.
    if (!clipboard->ownsClipboard() && text.contains(QChar::ReplacementCharacter))
        return std::nullopt;
    return text.toStdString();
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

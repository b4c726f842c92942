/*
 * Reads and writes single settings in an INI file that is opened anew for each access. The typed
 * functions convert to and from QVariant and leave the storage to Read and Write. Those two share
 * the Unwritten map: a write that fails puts its value there, Read looks there before the file,
 * and a later successful write of the same key removes the entry, which would otherwise hide the
 * new value.
 */
#include "platform/settings.h"

#include <QSettings>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <map>
#include <memory>

namespace quillet {

namespace {

// Read anew on every call: the path follows XDG_CONFIG_HOME as the tests set it, and
// settings are read a few times a session, never on the keyboard's path.
std::unique_ptr<QSettings> Open()
{
    const std::string path = SettingsPath();
    if (path.empty())
        return nullptr;
    return std::make_unique<QSettings>(QString::fromStdString(path), QSettings::IniFormat);
}

// Values written while the file could not be: they hold for the rest of this run.
std::map<std::string, QVariant>& Unwritten()
{
    static std::map<std::string, QVariant> values;
    return values;
}

// An invalid QVariant stands for a missing key as well as for a missing or unreadable file, so
// callers test isValid once for all of them.
QVariant Read(const std::string& key)
{
    if (auto found = Unwritten().find(key); found != Unwritten().end())
        return found->second;
    auto settings = Open();
    if (!settings || settings->status() != QSettings::NoError)
        return {};
    return settings->value(QString::fromStdString(key));
}

void Write(const std::string& key, const QVariant& value)
{
    auto settings = Open();
    if (settings) {
        settings->setValue(QString::fromStdString(key), value);
        // setValue alone changes just the copy in memory. The status tells whether the file took
        // the value only after sync.
        settings->sync();
        if (settings->status() == QSettings::NoError && settings->isWritable()) {
            Unwritten().erase(key);
            return;
        }
    }
    Unwritten()[key] = value;
}

}  // namespace

std::string SettingsPath()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative or empty path counts as unset. With XDG_CONFIG_HOME "conf" and HOME "/srv/h" the
    // result is /srv/h/.config/quillet/quillet.conf.
    if (config != nullptr && config[0] == '/')
        return std::string(config) + "/quillet/quillet.conf";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return std::string(home) + "/.config/quillet/quillet.conf";
    return {};
}

bool ReadBoolSetting(const std::string& key, bool fallback)
{
    const QVariant value = Read(key);
    if (!value.isValid())
        return fallback;
    // The file yields text, so the value is compared as text, whatever its case or outer spaces: "
    // TRUE " is true, while "1" or "yes" gives the fallback.
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return fallback;
}

void WriteBoolSetting(const std::string& key, bool value)
{
    // Stored as text, so that a value from Unwritten reads back just like one from the file.
    Write(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

std::string ReadStringSetting(const std::string& key, const std::string& fallback)
{
    const QVariant value = Read(key);
    if (!value.isValid() || !value.canConvert<QString>())
        return fallback;
    return value.toString().toStdString();
}

void WriteStringSetting(const std::string& key, const std::string& value)
{
    Write(key, QString::fromStdString(value));
}

std::vector<std::string> ReadStringListSetting(const std::string& key)
{
    const QVariant value = Read(key);
    std::vector<std::string> list;
    // There is no fallback here: a missing key and an empty list look the same to the caller.
    if (!value.isValid())
        return list;
    // A list of one item can come back from the file as a plain string; toStringList makes it a
    // list of one again.
    for (const QString& item : value.toStringList())
        list.push_back(item.toStdString());
    return list;
}

void WriteStringListSetting(const std::string& key, const std::vector<std::string>& value)
{
    QStringList list;
    for (const std::string& item : value)
        list.append(QString::fromStdString(item));
    Write(key, list);
}

}  // namespace quillet

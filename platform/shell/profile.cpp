// Profile services: each open handle is one INI file read and written through
// QSettings. Applications are groups, keys are keys; binary data is kept as a
// byte array, strings as readable text.
#include "pmshl.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

namespace {

std::map<HINI, std::unique_ptr<QSettings>>& openProfiles()
{
    static std::map<HINI, std::unique_ptr<QSettings>> profiles;
    return profiles;
}

// Handles are never reused, so a stale one cannot reach another file.
HINI g_nextHandle = 1;

QSettings* findProfile(HINI hini)
{
    auto& profiles = openProfiles();
    const auto it = profiles.find(hini);
    return it == profiles.end() ? nullptr : it->second.get();
}

// An empty name would make QSettings address the group itself, or a key of
// the unnamed section.
bool isName(PCSZ name)
{
    return name != nullptr && *name != '\0';
}

QString settingsKey(PCSZ app, PCSZ key)
{
    return QString::fromUtf8(app) + u'/' + QString::fromUtf8(key);
}

struct StoredValue {
    QByteArray bytes;
    bool isString = false;  // callers see a string followed by its NUL
};

// Whatever the file holds under app/key, as bytes; nothing when the key is
// absent or holds a value that has no byte form (a group, @Rect(...), ...).
std::optional<StoredValue> readValue(HINI hini, PCSZ app, PCSZ key)
{
    QSettings* settings = findProfile(hini);
    if (settings == nullptr || !isName(app) || !isName(key))
        return std::nullopt;
    const QVariant value = settings->value(settingsKey(app, key));
    switch (value.typeId()) {
    case QMetaType::QByteArray:
        return StoredValue{value.toByteArray(), false};
    case QMetaType::QString:
        return StoredValue{value.toString().toUtf8(), true};
    case QMetaType::QStringList:
        // A plain INI value with commas comes back split (and trimmed).
        return StoredValue{value.toStringList().join(QStringLiteral(", ")).toUtf8(), true};
    default:
        if (value.isValid() && value.canConvert<QString>())
            return StoredValue{value.toString().toUtf8(), true};
        return std::nullopt;
    }
}

// The value as C text: up to its first NUL.
QByteArray textOf(const StoredValue& value)
{
    const qsizetype nul = value.bytes.indexOf('\0');
    return nul < 0 ? value.bytes : value.bytes.left(nul);
}

ULONG copyText(const QByteArray& text, PVOID buffer, ULONG cbBuffer)
{
    const ULONG n = std::min<ULONG>(static_cast<ULONG>(text.size()), cbBuffer - 1);
    char* out = static_cast<char*>(buffer);
    std::memcpy(out, text.constData(), n);
    out[n] = '\0';
    return n + 1;
}

LONG leadingNumber(const QByteArray& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        n = n * 10 + (text[i] - '0');
        if (n > 0x80000000LL)
            n = 0x80000000LL;  // saturate; checked below
    }
    if (negative)
        n = -n;
    return static_cast<LONG>(std::clamp<long long>(n, INT32_MIN, INT32_MAX));
}

}  // namespace

HINI PrfOpenProfile(HAB, PCSZ fileName)
{
    if (!isName(fileName))
        return 0;
    const QString path = QFileInfo(QFile::decodeName(fileName)).absoluteFilePath();
    const QFileInfo info(path);
    QFile file(path);
    if (info.exists()) {
        if (!info.isFile() || !file.open(QIODevice::ReadOnly))
            return 0;
    } else if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        return 0;
    }
    file.close();

    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    // Sections are parsed on first use; parse them all now so that a damaged
    // file is refused here, before anything could be written over it.
    settings->allKeys();
    if (settings->status() != QSettings::NoError)
        return 0;

    if (g_nextHandle == 0)
        return 0;
    const HINI hini = g_nextHandle++;
    openProfiles()[hini] = std::move(settings);
    return hini;
}

BOOL PrfCloseProfile(HINI hini)
{
    auto& profiles = openProfiles();
    const auto it = profiles.find(hini);
    if (it == profiles.end())
        return FALSE;
    const std::unique_ptr<QSettings> settings = std::move(it->second);
    profiles.erase(it);
    settings->sync();
    return settings->status() == QSettings::NoError ? TRUE : FALSE;
}

BOOL PrfQueryProfileSize(HINI hini, PCSZ app, PCSZ key, PULONG size)
{
    const std::optional<StoredValue> value = readValue(hini, app, key);
    if (!value || size == nullptr)
        return FALSE;
    *size = static_cast<ULONG>(value->bytes.size()) + (value->isString ? 1 : 0);
    return TRUE;
}

BOOL PrfQueryProfileData(HINI hini, PCSZ app, PCSZ key, PVOID buffer, PULONG size)
{
    if (size == nullptr || (buffer == nullptr && *size != 0))
        return FALSE;
    std::optional<StoredValue> value = readValue(hini, app, key);
    if (!value)
        return FALSE;
    if (value->isString)
        value->bytes.append('\0');
    const ULONG n = std::min<ULONG>(static_cast<ULONG>(value->bytes.size()), *size);
    if (n != 0)
        std::memcpy(buffer, value->bytes.constData(), n);
    *size = n;
    return TRUE;
}

ULONG PrfQueryProfileString(HINI hini, PCSZ app, PCSZ key, PCSZ defaultText, PVOID buffer, ULONG cbBuffer)
{
    if (buffer == nullptr || cbBuffer == 0)
        return 0;
    if (const std::optional<StoredValue> value = readValue(hini, app, key))
        return copyText(textOf(*value), buffer, cbBuffer);
    if (defaultText != nullptr)
        return copyText(QByteArray(defaultText), buffer, cbBuffer);
    // Nothing found and no default: the caller still gets a terminated text.
    static_cast<char*>(buffer)[0] = '\0';
    return 0;
}

LONG PrfQueryProfileInt(HINI hini, PCSZ app, PCSZ key, LONG defaultValue)
{
    const std::optional<StoredValue> value = readValue(hini, app, key);
    return value ? leadingNumber(textOf(*value)) : defaultValue;
}

BOOL PrfWriteProfileData(HINI hini, PCSZ app, PCSZ key, const void* data, ULONG size)
{
    QSettings* settings = findProfile(hini);
    if (settings == nullptr || !isName(app) || !isName(key))
        return FALSE;
    if (data == nullptr)
        settings->remove(settingsKey(app, key));
    else
        settings->setValue(settingsKey(app, key),
                           QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(size)));
    return TRUE;
}

BOOL PrfWriteProfileString(HINI hini, PCSZ app, PCSZ key, PCSZ text)
{
    QSettings* settings = findProfile(hini);
    if (settings == nullptr || !isName(app) || !isName(key))
        return FALSE;
    if (text == nullptr) {
        settings->remove(settingsKey(app, key));
        return TRUE;
    }
    const QByteArray bytes(text);
    const QString string = QString::fromUtf8(bytes);
    if (string.toUtf8() == bytes)
        settings->setValue(settingsKey(app, key), string);
    else
        // Not UTF-8: kept byte for byte as data with its NUL, which every
        // query returns exactly as it would the string.
        settings->setValue(settingsKey(app, key), QByteArray(text, bytes.size() + 1));
    return TRUE;
}

// Profile services: each open handle is one INI file read and written through
// QSettings. Applications are groups, keys are keys; binary data is kept as a
// byte array, strings as readable text. QSettings works on a private scratch
// copy; closing writes the copy's bytes to the file through a safe save.
#include "pmfile.h"
#include "pmshl.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

namespace {

struct OpenProfile {
    std::string target;       // the file the name really refers to
    QByteArray original;      // its bytes as read, without a byte-order mark
    std::unique_ptr<QTemporaryDir> scratch;
    std::unique_ptr<QSettings> settings;
};

std::map<HINI, OpenProfile>& openProfiles()
{
    static std::map<HINI, OpenProfile> profiles;
    return profiles;
}

// Handles are never reused, so a stale one cannot reach another file.
HINI g_nextHandle = 1;

QSettings* findProfile(HINI hini)
{
    auto& profiles = openProfiles();
    const auto it = profiles.find(hini);
    return it == profiles.end() ? nullptr : it->second.settings.get();
}

QString scratchPath(const QTemporaryDir& dir)
{
    return dir.filePath(QStringLiteral("profile.ini"));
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

std::optional<StoredValue> storedForm(const QVariant& value);

// Whatever the file holds under app/key, as bytes; nothing when the key is
// absent or holds a value that has no byte form (a group, @Rect(...), ...).
std::optional<StoredValue> readValue(HINI hini, PCSZ app, PCSZ key)
{
    QSettings* settings = findProfile(hini);
    if (settings == nullptr || !isName(app) || !isName(key))
        return std::nullopt;
    return storedForm(settings->value(settingsKey(app, key)));
}

// Every key with its value in byte form, to check a written file against.
std::map<QString, QByteArray> contentsOf(QSettings& settings)
{
    std::map<QString, QByteArray> all;
    for (const QString& key : settings.allKeys()) {
        std::optional<StoredValue> value = storedForm(settings.value(key));
        all[key] = value ? (value->isString ? "s" : "d") + value->bytes : QByteArray("-");
    }
    return all;
}

std::optional<StoredValue> storedForm(const QVariant& value)
{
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

bool holdsExactly(const QTemporaryDir& scratch, const QByteArray& bytes, const std::map<QString, QByteArray>& meant)
{
    const QString path = scratch.filePath(QStringLiteral("check.ini"));
    QFile check(path);
    if (!check.open(QIODevice::WriteOnly) || check.write(bytes) != bytes.size() || !check.flush())
        return false;
    check.close();
    QSettings written(path, QSettings::IniFormat);
    return written.status() == QSettings::NoError && contentsOf(written) == meant;
}

}  // namespace

HINI PrfOpenProfile(HAB, PCSZ fileName)
{
    if (!isName(fileName))
        return 0;
    OpenProfile profile;
    const QString absolute = QFileInfo(QFile::decodeName(fileName)).absoluteFilePath();
    profile.target = pmfile::resolve(QFile::encodeName(absolute).toStdString());
    const QString path = QFile::decodeName(profile.target.c_str());
    QFile file(path);
    switch (pmfile::kindOf(profile.target)) {
    case pmfile::Kind::other:
        return 0;   // only a regular file is read or replaced
    case pmfile::Kind::missing:
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return 0;
        break;
    case pmfile::Kind::regular:
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        profile.original = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return 0;
        break;
    }
    file.close();
    if (profile.original.startsWith("\xEF\xBB\xBF"))
        profile.original.remove(0, 3);

    profile.scratch = std::make_unique<QTemporaryDir>();
    QFile copy(profile.scratch->isValid() ? scratchPath(*profile.scratch) : QString());
    if (!copy.open(QIODevice::WriteOnly) || copy.write(profile.original) != profile.original.size() || !copy.flush())
        return 0;
    copy.close();
    profile.settings = std::make_unique<QSettings>(copy.fileName(), QSettings::IniFormat);
    // Sections are parsed on first use; parse them all now so that a damaged
    // file is refused here, before anything could be written over it.
    profile.settings->allKeys();
    if (profile.settings->status() != QSettings::NoError)
        return 0;

    if (g_nextHandle == 0)
        return 0;
    const HINI hini = g_nextHandle++;
    openProfiles()[hini] = std::move(profile);
    return hini;
}

BOOL PrfCloseProfile(HINI hini)
{
    auto& profiles = openProfiles();
    const auto it = profiles.find(hini);
    if (it == profiles.end())
        return FALSE;
    OpenProfile profile = std::move(it->second);
    profiles.erase(it);
    const std::map<QString, QByteArray> meant = contentsOf(*profile.settings);
    profile.settings->sync();
    if (profile.settings->status() != QSettings::NoError)
        return FALSE;
    profile.settings.reset();
    QFile copy(scratchPath(*profile.scratch));
    if (!copy.open(QIODevice::ReadOnly))
        return FALSE;
    const QByteArray bytes = copy.readAll();
    if (copy.error() != QFileDevice::NoError)
        return FALSE;
    // QSettings may keep a file that was cut short (a full disk): what it
    // wrote is read back, under a name it has not cached, and must hold
    // every value.
    if (!holdsExactly(*profile.scratch, bytes, meant))
        return FALSE;
    // Nothing changed: the file is left as it is.
    if (bytes == profile.original)
        return TRUE;
    std::string error;
    return pmfile::writeWhole(profile.target, bytes.constData(), size_t(bytes.size()), &error) ? TRUE : FALSE;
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

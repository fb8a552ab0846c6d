#include "QSettingsStore.hpp"

#include <cstdlib>
#include <system_error>

#include <QDateTime>
#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QString>

#include "zoriva/foundation/ZRLog.hpp"

namespace zoriva {

namespace {

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

QString qtKey(std::string_view key) { return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())); }

bool readJson(QIODevice& device, QSettings::SettingsMap& values) {
    if (device.size() > static_cast<qint64>(QSettingsStore::maxFileBytes)) return false;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(device.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return false;
    const QJsonObject object = document.object();
    QSettings::SettingsMap read;
    for (auto entry = object.begin(); entry != object.end(); ++entry) {
        if (entry.value().isString()) {
            read.insert(entry.key(), entry.value().toString());
        } else if (entry.value().isBool()) {
            read.insert(entry.key(), entry.value().toBool());
        } else {
            return false;
        }
    }
    values = std::move(read);
    return true;
}

bool writeJson(QIODevice& device, const QSettings::SettingsMap& values) {
    QJsonObject object;
    for (auto entry = values.begin(); entry != values.end(); ++entry) {
        if (entry.value().typeId() == QMetaType::Bool) {
            object.insert(entry.key(), entry.value().toBool());
        } else {
            object.insert(entry.key(), entry.value().toString());
        }
    }
    return device.write(QJsonDocument(object).toJson(QJsonDocument::Indented)) >= 0;
}

QSettings::Format jsonFormat() {
    static const QSettings::Format format = QSettings::registerFormat("json", readJson, writeJson);
    return format;
}

// The first free name beside `file` that tells when it was put aside.
std::filesystem::path asideName(const std::filesystem::path& file) {
    const std::string stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toStdString();
    std::filesystem::path aside = file.string() + ".broken-" + stamp;
    std::error_code error;
    for (int suffix = 2; std::filesystem::symlink_status(aside, error).type() != std::filesystem::file_type::not_found;
         ++suffix) {
        aside = file.string() + ".broken-" + stamp + "-" + std::to_string(suffix);
    }
    return aside;
}

}  // namespace

std::filesystem::path QSettingsStore::settingsFile(const std::optional<std::string>& xdgConfigHome,
                                                   const std::optional<std::string>& home) {
    const bool usable = xdgConfigHome && std::filesystem::path(*xdgConfigHome).is_absolute();
    const std::filesystem::path base = usable ? std::filesystem::path(*xdgConfigHome)
                                              : std::filesystem::path(home.value_or("")) / ".config";
    return base / "zoriva" / "settings.json";
}

std::filesystem::path QSettingsStore::settingsFile() {
    return settingsFile(environment("XDG_CONFIG_HOME"), environment("HOME"));
}

QSettingsStore::QSettingsStore(std::filesystem::path file) : m_file(std::move(file)) { open(); }

QSettingsStore::~QSettingsStore() = default;

void QSettingsStore::open() {
    std::error_code error;
    std::filesystem::create_directories(m_file.parent_path(), error);
    const QString path = QString::fromStdString(m_file.string());
    m_settings = std::make_unique<QSettings>(path, jsonFormat());
    if (m_settings->status() == QSettings::NoError) return;

    m_settings.reset();
    const std::filesystem::path aside = asideName(m_file);
    std::filesystem::rename(m_file, aside, error);
    if (error) {
        ZRLog::logger("app")->error("The settings file {} cannot be read or moved aside ({}); starting with the defaults",
                        m_file.string(), error.message());
    } else {
        ZRLog::logger("app")->error("The settings file {} cannot be read; kept it as {} and starting with the defaults",
                        m_file.string(), aside.string());
    }
    m_settings = std::make_unique<QSettings>(path, jsonFormat());
}

std::optional<std::string> QSettingsStore::string(std::string_view key) const {
    const QVariant value = m_settings->value(qtKey(key));
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    return value.toString().toStdString();
}

std::optional<bool> QSettingsStore::boolean(std::string_view key) const {
    const QVariant value = m_settings->value(qtKey(key));
    if (value.typeId() != QMetaType::Bool) return std::nullopt;
    return value.toBool();
}

void QSettingsStore::setString(std::string_view key, std::string value) {
    m_settings->setValue(qtKey(key), QString::fromStdString(value));
    save();
}

void QSettingsStore::setBoolean(std::string_view key, bool value) {
    m_settings->setValue(qtKey(key), value);
    save();
}

void QSettingsStore::save() {
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError) {
        ZRLog::logger("app")->error("Could not save the settings to {}", m_file.string());
    }
}

}  // namespace zoriva

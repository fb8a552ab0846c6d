/*
 * Keeps the settings as one JSON object in memory, loaded once at construction and written in full
 * on every change through a SettingsWriter that runs the file write off the main loop. Each
 * write's outcome is posted back to the main loop and reaches the store only through a weak
 * pointer to m_self. The failing state changes only when the outcome changes, so each run of
 * failures, and each recovery, is logged and told to onWritesWorking once. The destructor and
 * flush wait a bounded time for pending writes.
 */
#include "QSettingsStore.hpp"

#include <cstdlib>
#include <system_error>

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSaveFile>
#include <QString>

#include "zoriva/foundation/ZRLog.hpp"

namespace zoriva {

namespace {

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

QString qtKey(std::string_view key) { return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())); }

// The object the file holds; none when it cannot be read or is no object.
std::optional<QJsonObject> readObject(const std::filesystem::path& file) {
    QFile device(QString::fromStdString(file.string()));
    if (!device.open(QIODevice::ReadOnly)) return std::nullopt;
    // The size is checked before reading, so an oversized file is never loaded. It is then treated
    // as broken and moved aside.
    if (device.size() > static_cast<qint64>(QSettingsStore::maxFileBytes)) return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(device.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    return document.object();
}

// The first free name beside `file` that tells when it was put aside.
std::filesystem::path asideName(const std::filesystem::path& file) {
    // When the stamped name is taken, the suffix counts up: file.broken-STAMP, then
    // file.broken-STAMP-2, then -3.
    const std::string stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toStdString();
    std::filesystem::path aside = file.string() + ".broken-" + stamp;
    std::error_code error;
    // symlink_status does not follow links, so a dangling link at a candidate name still counts as
    // taken.
    for (int suffix = 2; std::filesystem::symlink_status(aside, error).type() != std::filesystem::file_type::not_found;
         ++suffix) {
        aside = file.string() + ".broken-" + stamp + "-" + std::to_string(suffix);
    }
    return aside;
}

}  // namespace

std::filesystem::path QSettingsStore::settingsFile(const std::optional<std::string>& xdgConfigHome,
                                                   const std::optional<std::string>& home) {
    // A relative or empty XDG_CONFIG_HOME is ignored, as the XDG base directory rules require. If
    // HOME is unset as well, the result is the relative path .config/zoriva/settings.json.
    const bool usable = xdgConfigHome && std::filesystem::path(*xdgConfigHome).is_absolute();
    const std::filesystem::path base = usable ? std::filesystem::path(*xdgConfigHome)
                                              : std::filesystem::path(home.value_or("")) / ".config";
    return base / "zoriva" / "settings.json";
}

std::filesystem::path QSettingsStore::settingsFile() {
    return settingsFile(environment("XDG_CONFIG_HOME"), environment("HOME"));
}

// Relies on member order: m_file and m_self are already set when m_writer is built. The write
// lambda keeps its own copy of the path for use off the main loop.
QSettingsStore::QSettingsStore(std::filesystem::path file, Scheduler& mainLoop, FileWrite write)
    : m_file(std::move(file)),
      m_writer([file = m_file, write = std::move(write)](const QByteArray& document) { return write(file, document); },
               [&mainLoop, self = std::weak_ptr(m_self)](const std::optional<std::string>& failure) {
                   // Once the store is gone, m_self is released, lock() fails, and the posted
                   // outcome is dropped.
                   mainLoop.post([self, failure] {
                       if (const auto store = self.lock()) (*store)->written(failure);
                   });
               }) {
    open();
}

QSettingsStore::~QSettingsStore() {
    // Bounded by quitPatience, so a stalled disk delays quitting by at most that long. The loss is
    // only logged.
    if (!m_writer.flush(SettingsWriter::quitPatience)) {
        ZRLog::logger("app")->error("The disk did not take the settings for {} within {} s; the last change may be lost",
                                    m_file.string(), SettingsWriter::quitPatience.count());
    }
}

void QSettingsStore::open() {
    std::error_code error;
    std::filesystem::create_directories(m_file.parent_path(), error);
    // A missing file is not an error. The store starts empty, and the first change creates the
    // file.
    if (std::filesystem::symlink_status(m_file, error).type() == std::filesystem::file_type::not_found) return;
    if (auto read = readObject(m_file)) {
        m_values = std::move(*read);
        for (auto entry = m_values.begin(); entry != m_values.end(); ++entry) {
            // Values of other kinds stay in m_values, so they are written back unchanged with the
            // next save, while string() and boolean() report them as unset.
            if (entry.value().isString() || entry.value().isBool()) continue;
            ZRLog::logger("app")->error("The setting {} in {} is of an unexpected kind; it is ignored and kept as it is",
                                        entry.key().toStdString(), m_file.string());
        }
        return;
    }
    // If the rename fails, the unreadable file stays in place, and the first change then replaces
    // it with the in-memory settings.
    const std::filesystem::path aside = asideName(m_file);
    std::filesystem::rename(m_file, aside, error);
    if (error) {
        ZRLog::logger("app")->error("The settings file {} cannot be read or moved aside ({}); starting with the defaults",
                                    m_file.string(), error.message());
    } else {
        ZRLog::logger("app")->error("The settings file {} cannot be read; kept it as {} and starting with the defaults",
                                    m_file.string(), aside.string());
    }
}

std::optional<std::string> QSettingsStore::string(std::string_view key) const {
    const QJsonValue value = m_values.value(qtKey(key));
    if (!value.isString()) return std::nullopt;
    return value.toString().toStdString();
}

std::optional<bool> QSettingsStore::boolean(std::string_view key) const {
    const QJsonValue value = m_values.value(qtKey(key));
    if (!value.isBool()) return std::nullopt;
    return value.toBool();
}

bool QSettingsStore::setString(std::string_view key, std::string value) {
    m_values.insert(qtKey(key), QString::fromStdString(value));
    return save();
}

bool QSettingsStore::setBoolean(std::string_view key, bool value) {
    m_values.insert(qtKey(key), value);
    return save();
}

bool QSettingsStore::save() {
    m_writer.write(QJsonDocument(m_values).toJson(QJsonDocument::Indented));
    // The write is only queued, so this reports the last finished write, not this one. After a
    // failure, the next set returns false even if its own write later succeeds.
    return !m_isFailing;
}

bool QSettingsStore::flush(std::chrono::milliseconds patience) { return m_writer.flush(patience); }

std::optional<std::string> QSettingsStore::writeAtomically(const std::filesystem::path& file, const QByteArray& document) {
    QSaveFile saving(QString::fromStdString(file.string()));
    // The result is empty only when open, write and commit all succeed. Commit replaces the
    // target, so a failure leaves the old file whole.
    if (saving.open(QIODevice::WriteOnly) && saving.write(document) >= 0 && saving.commit()) return std::nullopt;
    return saving.errorString().toStdString();
}

void QSettingsStore::written(const std::optional<std::string>& failure) {
    // Only changes of outcome act. Fail, fail, succeed logs one error and one info, and calls
    // onWritesWorking(false) and then onWritesWorking(true).
    if (failure.has_value() == m_isFailing) return;
    m_isFailing = failure.has_value();
    if (failure) {
        ZRLog::logger("app")->error("Could not save the settings to {}: {}", m_file.string(), *failure);
    } else {
        ZRLog::logger("app")->info("Saved the settings to {} again", m_file.string());
    }
    if (onWritesWorking) onWritesWorking(!m_isFailing);
}

}  // namespace zoriva

#include "descriptions/DescriptionsFile.h"

#include "descriptions/RegularFile.h"
#include "common/Error.h"

#include <QFile>
#include <chrono>
#include <filesystem>
#include <system_error>

namespace velloran::descriptions {

namespace fs = std::filesystem;

namespace {

// File systems stamp writes with a coarse clock, so a file read within this span of its
// last write may still change without a new time or size; such a parse is not trusted.
// A time stamp further in the future than this cannot be repeated by a new write (that
// would stamp the present), so that file is trusted like an old one.
constexpr auto kSettleTime = std::chrono::seconds(2);

struct Stamp {
    bool exists = false;  // anything but a missing file: a folder or FIFO is read to fail
    fs::file_time_type modified{};
    std::uintmax_t size = 0;

    bool operator==(const Stamp& other) const {
        return exists == other.exists && modified == other.modified && size == other.size;
    }
};

fs::path toFsPath(const QString& path) {
#ifdef Q_OS_WIN
    return fs::path(path.toStdWString());
#else
    const QByteArray encoded = QFile::encodeName(path);
    return fs::path(std::string(encoded.constData(), static_cast<size_t>(encoded.size())));
#endif
}

Stamp stampOf(const QString& path) {
    Stamp stamp;
    if (path.isEmpty()) return stamp;
    const fs::path file = toFsPath(path);
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    if (status.type() == fs::file_type::not_found) return stamp;
    stamp.exists = true;
    if (status.type() != fs::file_type::regular) return stamp;
    stamp.modified = fs::last_write_time(file, error);
    if (error) return stamp;
    stamp.size = fs::file_size(file, error);
    return stamp;
}

}  // namespace

// The file's text with the stamp it had when read.
struct DescriptionsFile::Parsed {
    Stamp stamp;
    bool settled = true;
    DescriptionsText text;
};

DescriptionsFile::DescriptionsFile(QString path) : m_path(std::move(path)) {}
DescriptionsFile::~DescriptionsFile() = default;
DescriptionsFile::DescriptionsFile(DescriptionsFile&&) noexcept = default;
DescriptionsFile& DescriptionsFile::operator=(DescriptionsFile&&) noexcept = default;

DescriptionsFile::Parsed& DescriptionsFile::current() const {
    const Stamp stamp = stampOf(m_path);
    if (m_parsed && m_parsed->settled && m_parsed->stamp == stamp) return *m_parsed;

    auto fresh = std::make_unique<Parsed>();
    fresh->stamp = stamp;
    if (stamp.exists) {
        const auto age = fs::file_time_type::clock::now() - stamp.modified;
        fresh->settled = age > kSettleTime || age < -kSettleTime;
        QByteArray bytes =
            ReadRegularFile(m_path, kMaxDescriptionsFileBytes, QStringLiteral("Descriptions file"));
        const QString notText = WhyNotIniText(bytes);
        if (!notText.isEmpty())
            throw Error(QStringLiteral("Descriptions file \"%1\" is not an INI text: %2. Nothing "
                                       "was read from it.")
                            .arg(m_path, notText));
        fresh->text = DescriptionsText(std::move(bytes));
    }
    m_parsed = std::move(fresh);
    return *m_parsed;
}

namespace {

// A file written before Firebird 6's schemas names an object of PUBLIC without its schema:
// the section of PUBLIC.NAME, when the file has none, is NAME's.
QString SectionIn(const DescriptionsText& text, const QString& section) {
    static const QString kPublic = QStringLiteral("PUBLIC.");
    if (!section.startsWith(kPublic) || text.hasSection(section)) return section;
    return section.mid(kPublic.size());
}

}  // namespace

QString DescriptionsFile::value(const QString& section, const QString& key,
                                const QString& defaultValue) const {
    const DescriptionsText& text = current().text;
    return text.value(SectionIn(text, section), key, defaultValue);
}

bool DescriptionsFile::hasSection(const QString& section) const {
    const DescriptionsText& text = current().text;
    return text.hasSection(SectionIn(text, section));
}

std::unique_ptr<DescriptionsFile> OpenDescriptionsFile(const QString& path) {
    if (!stampOf(path).exists) return nullptr;
    auto file = std::make_unique<DescriptionsFile>(path);
    file->current();
    return file;
}

QString ReadTemplateValue(const DescriptionsFile* file, const QString& section, const QString& key,
                          const QString& defaultValue) {
    if (!file) return defaultValue;
    const QString answer = file->value(section, key, defaultValue);
    return answer.isEmpty() ? defaultValue : answer;
}

}  // namespace velloran::descriptions

#include "descriptions/DescriptionsFile.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace velloran::descriptions {

namespace fs = std::filesystem;

namespace {

// File systems stamp writes with a coarse clock, so a file read within this span of its
// last write may still change without a new time or size; such a parse is not trusted.
constexpr auto kSettleTime = std::chrono::seconds(2);

// Enough UTF-8 bytes to decode kMaxValueLength UTF-16 units even at four bytes per unit,
// so a huge value is never decoded as a whole.
constexpr qsizetype kMaxValueBytes = 4 * (kMaxValueLength + 2);

struct Stamp {
    bool exists = false;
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
    if (!fs::is_regular_file(file, error) || error) return stamp;
    stamp.modified = fs::last_write_time(file, error);
    if (error) return stamp;
    stamp.size = fs::file_size(file, error);
    if (error) return stamp;
    stamp.exists = true;
    return stamp;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// A byte range of the file's text.
struct Span {
    const char* begin;
    const char* end;

    qsizetype size() const { return end - begin; }
    bool empty() const { return begin == end; }
    Span trimmed() const {
        Span s = *this;
        while (s.begin < s.end && isBlank(*s.begin)) ++s.begin;
        while (s.end > s.begin && isBlank(s.end[-1])) --s.end;
        return s;
    }
    QString decode() const { return QString::fromUtf8(begin, size()); }
};

QString decodeValue(Span value) {
    QString text = QString::fromUtf8(value.begin, std::min(value.size(), kMaxValueBytes));
    if (text.size() > kMaxValueLength) {
        qsizetype cut = kMaxValueLength;
        if (text.at(cut - 1).isHighSurrogate()) --cut;  // never split a surrogate pair
        text.truncate(cut);
    }
    return text;
}

// Calls lineFound(Span) for each line; CR LF, LF and a lone CR all end a line.
template <typename LineFound>
void forEachLine(const char* p, const char* end, LineFound lineFound) {
    while (p < end) {
        const char* eol = p;
        while (eol < end && *eol != '\n' && *eol != '\r') ++eol;
        lineFound(Span{p, eol});
        if (eol == end) break;
        p = (*eol == '\r' && eol + 1 < end && eol[1] == '\n') ? eol + 2 : eol + 1;
    }
}

}  // namespace

// The parse only finds the sections; a section's keys are indexed on its first lookup, so
// even a huge file costs one pass and few allocations, and values are decoded when asked for.
struct DescriptionsFile::Parsed {
    struct Section {
        std::vector<Span> bodies;  // the lines under each header of this name, in file order
        bool indexed = false;
        QHash<QString, Span> keys;  // case-folded key -> trimmed value bytes
    };

    Stamp stamp;
    bool settled = true;
    QByteArray bytes;
    QHash<QString, int> sectionIndex;  // case-folded name -> index in sections
    std::vector<Section> sections;

    void parse();
    const Section* find(const QString& section);
};

void DescriptionsFile::Parsed::parse() {
    const char* const begin = bytes.constData();
    const char* const end = begin + bytes.size();
    int current = -1;
    const char* bodyStart = nullptr;
    forEachLine(bytes.startsWith("\xEF\xBB\xBF") ? begin + 3 : begin, end, [&](Span line) {
        const Span text = line.trimmed();
        if (text.empty() || *text.begin != '[') return;
        if (current >= 0)
            sections[static_cast<size_t>(current)].bodies.push_back({bodyStart, line.begin});
        // The last bracket closes the name, so names holding "]" survive a round trip.
        const char* close = text.end;
        while (close > text.begin + 1 && close[-1] != ']') --close;
        const Span name{text.begin + 1, close > text.begin + 1 ? close - 1 : text.end};
        const QString folded = name.trimmed().decode().toCaseFolded();
        auto it = sectionIndex.constFind(folded);
        if (it == sectionIndex.constEnd()) {
            it = sectionIndex.insert(folded, static_cast<int>(sections.size()));
            sections.emplace_back();
        }
        current = it.value();
        bodyStart = line.end;
    });
    if (current >= 0) sections[static_cast<size_t>(current)].bodies.push_back({bodyStart, end});
}

const DescriptionsFile::Parsed::Section* DescriptionsFile::Parsed::find(const QString& name) {
    const int index = sectionIndex.value(name.toCaseFolded(), -1);
    if (index < 0) return nullptr;
    Section& section = sections[static_cast<size_t>(index)];
    if (section.indexed) return &section;
    for (const Span& body : section.bodies) {
        forEachLine(body.begin, body.end, [&section](Span line) {
            line = line.trimmed();
            if (line.empty() || *line.begin == ';') return;
            const void* equals = std::memchr(line.begin, '=', static_cast<size_t>(line.size()));
            if (!equals) return;
            const char* eq = static_cast<const char*>(equals);
            const QString key = Span{line.begin, eq}.trimmed().decode().toCaseFolded();
            // The first line of a key wins, also across repeated sections.
            if (!key.isEmpty() && !section.keys.contains(key))
                section.keys.insert(key, Span{eq + 1, line.end}.trimmed());
        });
    }
    section.indexed = true;
    return &section;
}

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
        fresh->settled = fs::file_time_type::clock::now() - stamp.modified > kSettleTime;
        QFile file(m_path);
        if (file.open(QIODevice::ReadOnly)) {
            fresh->bytes = file.readAll();
            fresh->parse();
        }
    }
    m_parsed = std::move(fresh);
    return *m_parsed;
}

QString DescriptionsFile::value(const QString& section, const QString& key,
                                const QString& defaultValue) const {
    const Parsed::Section* found = current().find(section);
    if (!found) return defaultValue;
    const auto it = found->keys.constFind(key.toCaseFolded());
    return it == found->keys.constEnd() ? defaultValue : decodeValue(it.value());
}

bool DescriptionsFile::hasSection(const QString& section) const {
    const Parsed::Section* found = current().find(section);
    return found && !found->keys.isEmpty();
}

QString ReadTemplateValue(const DescriptionsFile* file, const QString& section, const QString& key,
                          const QString& defaultValue) {
    if (!file) return defaultValue;
    const QString answer = file->value(section, key, defaultValue);
    return answer.isEmpty() ? defaultValue : answer;
}

}  // namespace velloran::descriptions

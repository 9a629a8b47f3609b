#include "descriptions/DescriptionsText.h"

#include <QHash>
#include <algorithm>
#include <cstring>
#include <vector>

namespace velloran::descriptions {

namespace {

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
    QString decode() const { return trimBlanks(QString::fromUtf8(begin, size())); }

    // The decoder drops a byte-order mark that opens the text, which bares the blanks
    // behind it; they are trimmed again after decoding.
    static QString trimBlanks(QString text) {
        qsizetype first = 0, last = text.size();
        while (first < last && text.at(first).unicode() < 0x80 &&
               isBlank(char(text.at(first).unicode())))
            ++first;
        while (last > first && text.at(last - 1).unicode() < 0x80 &&
               isBlank(char(text.at(last - 1).unicode())))
            --last;
        return first == 0 && last == text.size() ? text : text.mid(first, last - first);
    }
};

QString decodeValue(Span value) {
    return Span::trimBlanks(QString::fromUtf8(value.begin, value.size()));
}

// The next occurrence of c at or after p, or end.
const char* findByte(const char* p, const char* end, char c) {
    const void* found = std::memchr(p, c, static_cast<size_t>(end - p));
    return found ? static_cast<const char*>(found) : end;
}

// Calls lineFound(Span) for each line; CR LF, LF and a lone CR all end a line. The next CR and
// the next LF are each searched once and kept, so a file without one of them is not scanned
// again for it at every line.
template <typename LineFound>
void forEachLine(const char* p, const char* end, LineFound lineFound) {
    const char* nextCr = findByte(p, end, '\r');
    const char* nextLf = findByte(p, end, '\n');
    while (p < end) {
        if (nextCr < p) nextCr = findByte(p, end, '\r');
        if (nextLf < p) nextLf = findByte(p, end, '\n');
        const char* eol = std::min(nextCr, nextLf);
        lineFound(Span{p, eol});
        if (eol == end) break;
        p = (*eol == '\r' && eol + 1 < end && eol[1] == '\n') ? eol + 2 : eol + 1;
    }
}

// The key as lookups compare it: case-folded, and for plain ASCII without decoding first.
QString foldedKey(Span key) {
    QString folded(key.size(), Qt::Uninitialized);
    QChar* out = folded.data();
    for (const char* p = key.begin; p < key.end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x80) return key.decode().toCaseFolded();
        *out++ = QChar(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
    return folded;
}

// FNV-1a over UTF-16 units, fed unit by unit so that a key's bytes hash without building it.
struct UnitHash {
    quint64 value = 0xcbf29ce484222325ull;
    void add(char16_t unit) { value = (value ^ unit) * 0x100000001b3ull; }
};

quint64 hashOf(const QString& folded) {
    UnitHash hash;
    for (const QChar c : folded) hash.add(c.unicode());
    return hash.value;
}

// The hash of the key's case-folded text; plain ASCII is folded on the fly.
quint64 foldedHashOf(Span key) {
    UnitHash hash;
    for (const char* p = key.begin; p < key.end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x80) return hashOf(foldedKey(key));
        hash.add(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
    return hash.value;
}

}  // namespace

// The parse only finds the sections; a section's keys are indexed on its first lookup, so
// even a huge file costs one pass and few allocations, and keys and values are decoded only
// when a lookup needs them.
struct DescriptionsText::Index {
    struct KeyLine {
        quint64 hash;  // of the case-folded key
        Span key;      // trimmed
        Span value;    // trimmed
    };
    struct Section {
        std::vector<Span> bodies;  // the lines under each header of this name, in file order
        bool indexed = false;
        // Every key line, ordered by hash and, within one hash, by place in the file, so the
        // first line of a key is the first match.
        std::vector<KeyLine> keys;

        const Span* value(const QString& key) const;
    };

    QByteArray bytes;
    QHash<QString, int> sectionIndex;  // case-folded name -> index in sections
    std::vector<Section> sections;

    void parse();
    const Section* find(const QString& section);
};

void DescriptionsText::Index::parse() {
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

const DescriptionsText::Index::Section* DescriptionsText::Index::find(const QString& name) {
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
            const Span key = Span{line.begin, eq}.trimmed();
            if (!key.empty())
                section.keys.push_back({foldedHashOf(key), key, Span{eq + 1, line.end}.trimmed()});
        });
    }
    // The first line of a key wins, also across repeated sections.
    std::stable_sort(section.keys.begin(), section.keys.end(),
                     [](const KeyLine& a, const KeyLine& b) { return a.hash < b.hash; });
    section.indexed = true;
    return &section;
}

const Span* DescriptionsText::Index::Section::value(const QString& key) const {
    const QString folded = key.toCaseFolded();
    const quint64 hash = hashOf(folded);
    auto it = std::lower_bound(keys.begin(), keys.end(), hash,
                               [](const KeyLine& line, quint64 h) { return line.hash < h; });
    for (; it != keys.end() && it->hash == hash; ++it) {
        if (foldedKey(it->key) == folded) return &it->value;
    }
    return nullptr;
}

DescriptionsText::DescriptionsText(QByteArray utf8) : m_index(std::make_unique<Index>()) {
    m_index->bytes = std::move(utf8);
    m_index->parse();
}

DescriptionsText::~DescriptionsText() = default;
DescriptionsText::DescriptionsText(DescriptionsText&&) noexcept = default;
DescriptionsText& DescriptionsText::operator=(DescriptionsText&&) noexcept = default;

QString DescriptionsText::value(const QString& section, const QString& key,
                                const QString& defaultValue) const {
    const Index::Section* found = m_index->find(section);
    if (!found) return defaultValue;
    const Span* value = found->value(key);
    return value ? decodeValue(*value) : defaultValue;
}

bool DescriptionsText::hasSection(const QString& section) const {
    const Index::Section* found = m_index->find(section);
    return found && !found->keys.empty();
}

QStringList DescriptionsText::sectionNames() const {
    QStringList names(static_cast<qsizetype>(m_index->sections.size()));
    for (auto it = m_index->sectionIndex.cbegin(); it != m_index->sectionIndex.cend(); ++it)
        names[it.value()] = it.key();
    return names;
}

QStringList DescriptionsText::keys(const QString& section) const {
    QStringList names;
    const Index::Section* found = m_index->find(section);
    if (!found) return names;
    // The lines of one key share a hash and so stand together, its first line first; the
    // names already met under the current hash are few (one unless hashes collide).
    QStringList sameHash;
    for (auto it = found->keys.begin(); it != found->keys.end(); ++it) {
        if (it == found->keys.begin() || it->hash != it[-1].hash) sameHash.clear();
        const QString folded = foldedKey(it->key);
        if (sameHash.contains(folded)) continue;
        sameHash << folded;
        names << folded;
    }
    return names;
}

DescriptionsText ParseDescriptions(const QString& text) {
    return DescriptionsText(text.toUtf8());
}

QString WhyNotIniText(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return QStringLiteral("it is UTF-16 text; save it as UTF-8");
    if (bytes.contains('\0')) return QStringLiteral("it holds binary data");
    // Text has a control character now and then (a form feed, an escape); data has many.
    const QByteArrayView head = QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), 65536));
    const auto controls = std::count_if(head.begin(), head.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') ||
               u == 0x7F;
    });
    if (controls * 100 > head.size()) return QStringLiteral("it holds binary data");
    // A section name never opens with a JSON object or string.
    qsizetype at = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const auto skipBlanks = [&](qsizetype i) {
        while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' ||
                                    bytes[i] == '\n'))
            ++i;
        return i < bytes.size() ? bytes[i] : '\n';
    };
    const char first = skipBlanks(at);
    if (first == '{') return QStringLiteral("it holds JSON");
    if (first == '[') {
        const qsizetype open = bytes.indexOf('[', at);
        const char inside = skipBlanks(open + 1);
        if (inside == '{' || inside == '"') return QStringLiteral("it holds JSON");
    }
    return QString();
}

}  // namespace velloran::descriptions

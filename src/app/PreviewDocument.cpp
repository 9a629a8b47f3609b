#include "app/PreviewDocument.h"

#include <algorithm>
#include <cstring>

namespace velloran::app {

namespace {

// A part closes at the first section boundary past this many bytes.
constexpr qsizetype kPartBytes = 64 * 1024;
// Served bytes per pixel of a part's height, to size it before it is laid out (the
// generated tables come to about this; the scroll bar settles once a part is seen).
constexpr qsizetype kBytesPerPixel = 21;

const QByteArray kSectionStart("\n<h3 ");
const QByteArray kSectionEnd("<br/>");

// Whether the line before the section start at `at` (blank lines skipped) is the
// "<br/>" that closes every section, or the body's opening tag: only there does a
// cut fall between whole sections, and not into markup a description brought along.
bool followsSection(const QByteArray& html, qsizetype at) {
    qsizetype end = at;  // at is the line break ending the previous line
    while (end > 0 && (html[end - 1] == '\n' || html[end - 1] == '\r')) --end;
    const qsizetype lineStart = html.lastIndexOf('\n', end - 1) + 1;
    const QByteArray line = html.mid(lineStart, end - lineStart).trimmed();
    return line == kSectionEnd || line.startsWith("<body") || line.endsWith("<body>");
}

QByteArray openPart(qsizetype bytes) {
    return QByteArrayLiteral(
               "<div class=\"velloran-part\" style=\"content-visibility: auto; "
               "contain-intrinsic-size: auto ") +
           QByteArray::number(std::max<qsizetype>(1, bytes / kBytesPerPixel)) +
           QByteArrayLiteral("px\">");
}

const QByteArray kClosePart("</div>\n");

}  // namespace

class PreviewDocument::Device : public QIODevice {
public:
    Device(std::shared_ptr<const std::vector<Piece>> pieces, QByteArray html, qsizetype size)
        : m_pieces(std::move(pieces)), m_html(std::move(html)), m_size(size) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    qint64 size() const override { return m_size; }
    bool isSequential() const override { return false; }
    bool seek(qint64 pos) override {
        if (pos < 0 || pos > m_size) return false;
        QIODevice::seek(pos);
        m_piece = 0;
        m_pieceStart = 0;
        return true;
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        qint64 at = pos();
        // Pieces are read in order; after a seek the walk starts at the first one.
        while (m_piece < m_pieces->size() &&
               m_pieceStart + (*m_pieces)[m_piece].length <= at) {
            m_pieceStart += (*m_pieces)[m_piece].length;
            ++m_piece;
        }
        qint64 written = 0;
        size_t piece = m_piece;
        qint64 pieceStart = m_pieceStart;
        while (written < maxSize && piece < m_pieces->size()) {
            const Piece& p = (*m_pieces)[piece];
            const qint64 offset = at - pieceStart;
            const qint64 n = std::min<qint64>(maxSize - written, p.length - offset);
            const char* source = p.text.isEmpty() ? m_html.constData() + p.from + offset
                                                  : p.text.constData() + offset;
            std::memcpy(data + written, source, static_cast<size_t>(n));
            written += n;
            at += n;
            if (at - pieceStart == p.length) {
                pieceStart += p.length;
                ++piece;
            }
        }
        return written;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::shared_ptr<const std::vector<Piece>> m_pieces;
    QByteArray m_html;  // keeps the bytes the pieces point into
    qint64 m_size;
    size_t m_piece = 0;
    qint64 m_pieceStart = 0;
};

PreviewDocument::PreviewDocument(const QByteArray& html) : m_html(html) {
    auto pieces = std::make_shared<std::vector<Piece>>();
    const qsizetype bodyEnd = html.lastIndexOf("</body>");
    qsizetype written = 0;    // bytes of html in pieces so far
    qsizetype partStart = -1;  // where the open part began, -1 for none
    // Cut points: section starts that follow whole sections, at least kPartBytes apart.
    std::vector<qsizetype> cuts;
    for (qsizetype at = html.indexOf(kSectionStart); at >= 0 && at < bodyEnd;
         at = html.indexOf(kSectionStart, at + 1)) {
        if (!cuts.empty() && at + 1 - cuts.back() < kPartBytes) continue;
        if (followsSection(html, at)) cuts.push_back(at + 1);
    }
    if (bodyEnd < 0 || cuts.empty()) {
        pieces->push_back({0, html.size(), {}});
    } else {
        cuts.push_back(bodyEnd);
        // The first part is served as written: the browser shows it at once.
        for (size_t i = 1; i < cuts.size(); ++i) {
            const qsizetype cut = cuts[i];
            pieces->push_back({written, cut - written, {}});
            written = cut;
            if (partStart >= 0) pieces->push_back({0, kClosePart.size(), kClosePart});
            if (i + 1 < cuts.size()) {
                const QByteArray open = openPart(cuts[i + 1] - cut);
                pieces->push_back({0, open.size(), open});
                partStart = cut;
            }
        }
        pieces->push_back({written, html.size() - written, {}});
    }
    pieces->erase(std::remove_if(pieces->begin(), pieces->end(),
                                 [](const Piece& p) { return p.length == 0; }),
                  pieces->end());
    for (const Piece& p : *pieces) m_servedSize += p.length;
    m_pieces = std::move(pieces);
}

int PreviewDocument::partCount() const {
    if (!m_pieces) return 0;
    return static_cast<int>(std::count_if(m_pieces->begin(), m_pieces->end(), [](const Piece& p) {
        return p.text.startsWith("<div");
    }));
}

QIODevice* PreviewDocument::openDevice() const {
    static const auto kNone = std::make_shared<const std::vector<Piece>>();
    return new Device(m_pieces ? m_pieces : kNone, m_html, m_servedSize);
}

QByteArray PreviewDocument::served() const {
    std::unique_ptr<QIODevice> device(openDevice());
    return device->readAll();
}

}  // namespace velloran::app
